// Shop items are record files under content/shop/ whose "$type" picks the kind of item.
#include <array>
#include <utility>

#include "engine/content/Assets.h"
#include "engine/content/ContentContext.h"
#include "engine/json/Json.h"
#include "engine/platform/Files.h"
#include "shop/Item.h"

namespace Kelvora::Shop {

namespace {

template <class T>
std::shared_ptr<Item> Make() {
  return std::make_shared<T>();
}

using Factory = std::shared_ptr<Item> (*)();

// The kinds a file may name; a file without "$type" is a plain item.
Factory FactoryFor(const engine::TypeInfo& type) {
  // Rows match by the address of the type's description, not by name. A further kind needs a row
  // here, and its name in KindNames if the error text is to offer it.
  static const std::array<std::pair<const engine::TypeInfo*, Factory>, 4> kinds{{
      {&Item::StaticType(), &Make<Item>},
      {&ItemPurchasable::StaticType(), &Make<ItemPurchasable>},
      {&ItemUnlockable::StaticType(), &Make<ItemUnlockable>},
      {&ItemUpgradable::StaticType(), &Make<ItemUpgradable>},
  }};
  for (const auto& [info, make] : kinds)
    if (info == &type) return make;
  // Reached for a type the registry knows but that is no shop item; LoadItem turns the null into
  // an error.
  return nullptr;
}

std::string KindNames() { return "Kelvora.Shop.Item, ItemPurchasable, ItemUnlockable or ItemUpgradable"; }

// A file that cannot be read or parsed comes back as null with `error` filled, not as an
// exception.
std::shared_ptr<Item> LoadItem(const std::filesystem::path& file, std::string_view name, std::string& error) {
  const std::string where = "shop/" + std::string(name);
  engine::Json j;
  try {
    j = engine::ParseJson(engine::Files::ReadAllText(file), where);
  } catch (const std::exception& e) {
    error = where + ": " + e.what();
    return nullptr;
  }
  if (!j.is_object()) {
    error = where + ": a shop item file holds one JSON object";
    return nullptr;
  }
  const engine::TypeInfo* type = &Item::StaticType();
  if (auto it = j.find("$type"); it != j.end()) {
    // A "$type" that is not a string, such as 5, ends as null just like an unknown name, so both
    // get the same message.
    type = it->is_string() ? engine::TypeRegistry::Find(it->get<std::string>()) : nullptr;
    if (!type || !FactoryFor(*type)) {
      error = where + ": \"$type\" " + it->dump() + " is not a kind of shop item; use " + KindNames();
      return nullptr;
    }
  }
  // The factory cannot be null here: `type` is either the plain Item or has passed the check
  // above.
  std::shared_ptr<Item> item = FactoryFor(*type)();
  engine::ContentContext ctx(where);
  // Passing the chosen type rather than Item lets a kind's own fields, such as a cost, be read
  // too.
  engine::ReadRecordFields(*type, item.get(), j, ctx);
  return item;
}

// The comma expression registers the loader while this file's statics are initialized; the
// constant exists only to run it.
const bool kItemLoader =
    (engine::Assets::RegisterFileLoader<Item>("shop item", "shop", {".json"}, &LoadItem), true);

}  // namespace

}  // namespace Kelvora::Shop
