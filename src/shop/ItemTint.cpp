/*
 * Finds the colour an item stands for and paints it on a shape when the component is enabled. The
 * colour comes from the item's template data: the root node is searched for a shape, then the
 * template it is based on, and so on down the chain. Each step that finds nothing leaves the
 * target's colour untouched.
 */
#include "shop/ItemTint.h"

#include "core/KelvoManager.h"
#include "engine/content/Template.h"
#include "shop/Item.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop {

KV_DESCRIBE(ItemTint, "Kelvora.Shop.ItemTint", engine::Component) {
  type.Field("categoryName", &ItemTint::categoryName).Field("shape", &ItemTint::shape);
}

namespace {
// Read from the parsed template rather than a copy: bots are spawned by the hundred.
std::optional<engine::Color> RootShapeColor(const engine::Template& t) {
  if (t.nodes().empty()) return std::nullopt;
  const engine::Template::Node& root = t.nodes().front();
  for (const auto& component : root.components) {
    // IsA also accepts kinds derived from Shape; a component whose type is unknown is passed over.
    if (!component.type || !component.type->IsA(engine::Shape::StaticType())) continue;
    // Starts from a new shape's colour, so a template shape that names no colour still yields one
    // instead of none.
    engine::Color color = engine::Shape().color;
    for (const auto& value : component.fields) {
      if (!value.field || value.field->name != "color") continue;
      engine::ReadContext ctx;
      ctx.source = t.file();
      try {
        engine::Codec<engine::Color>::Read(color, value.value, ctx);
      } catch (const engine::ReadError&) {
        return std::nullopt;  // the template's own load has reported it
      }
    }
    return color;
  }
  // The base is asked only when this root lists no shape; the recursion ends at a template without
  // a base.
  return root.base ? RootShapeColor(*root.base) : std::nullopt;
}
}  // namespace

std::optional<engine::Color> ItemTint::ColorOf(const Item& item) {
  return item.itemPrefab ? RootShapeColor(*item.itemPrefab) : std::nullopt;
}

void ItemTint::OnEnable() {
  ShopManager* shop = Manager::KelvoManager::shopManager();
  if (!shop) return;
  Item* item = shop->FindActiveItem(categoryName);
  if (!item) return;
  engine::Shape* target = shape ? shape.get() : GetComponent<engine::Shape>();
  if (!target) return;
  if (auto color = ColorOf(*item)) target->color = *color;
}

}  // namespace Kelvora::Shop
