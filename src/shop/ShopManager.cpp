/*
 * Serves the shop items of the settings and ties them to the save. OnStart must run before
 * FindActiveItem can find anything, as it fills groupDictionary; the other lookups read the
 * settings on each call. The map's item pointers do not own, so the settings' items must outlive
 * them.
 */
#include "shop/ShopManager.h"

#include "core/KelvoManager.h"
#include "persistence/GameSaveManager.h"
#include "shop/Item.h"

namespace Kelvora::Shop {

KV_DESCRIBE(ShopManager, "Kelvora.Shop.ShopManager", engine::Component) {}

const std::vector<ItemCategory>& ShopManager::shopItems() const {
  // A reference is returned, so the empty case needs a vector that outlives the call.
  static const std::vector<ItemCategory> none;
  auto* central = Manager::KelvoManager::instance();
  return central && central->gameSettings ? central->shopItems() : none;
}

bool ShopManager::notable() const {
  for (const auto& category : shopItems())
    if (category.notable()) return true;
  return false;
}

const ItemCategory* ShopManager::GetCategoryByName(const std::string& name) const {
  for (const auto& category : shopItems())
    if (category.name == name) return &category;
  return nullptr;
}

Item* ShopManager::FindActiveItem(const std::string& group) const {
  auto it = groupDictionary.find(group);
  if (it == groupDictionary.end()) return nullptr;
  // No null test is needed: OnStart leaves the gaps out of these lists.
  for (Item* item : it->second)
    if (item->active()) return item;
  return nullptr;
}

Item* ShopManager::FindFirstLockedItem() const {
  for (const auto& category : shopItems())
    for (const auto& item : category.items)
      if (item && !item->unlocked()) return item.get();
  return nullptr;
}

void ShopManager::OnStart() {
  // emplace does not replace an existing key, so old lists must go first.
  groupDictionary.clear();
  bool changed = false;
  for (const auto& category : shopItems()) {
    std::vector<Item*> list;
    Item* defaultItem = nullptr;
    bool anyActive = false;
    for (const auto& item : category.items) {
      // A file that did not load leaves a gap; the rest of the category still works.
      if (!item) continue;
      item->SetCategory(category.name);
      // Loaded before active() is read below, so that a saved choice keeps the default from being
      // activated.
      item->LoadSave();
      list.push_back(item.get());
      // With several defaults the last one counts.
      if (item->defaultItem) defaultItem = item.get();
      anyActive = anyActive || item->active();
    }
    if (!anyActive && defaultItem) {
      defaultItem->SetActive(true, false);
      changed = true;
    }
    groupDictionary.emplace(category.name, std::move(list));
  }
  // One save for every category's default, not one each: a large save takes milliseconds.
  if (auto* manager = Manager::KelvoManager::gameSaveManager(); changed && manager) manager->SaveDataOrKeep();
}

}  // namespace Kelvora::Shop
