#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "shop/ItemCategory.h"

namespace Kelvora::Shop {

class Item;

/// Binds every shop item of the settings to its saved record when it starts, activates each
/// category's default item where none is active, and answers lookups. Sits on the central
/// manager's object, which adds it when the settings list shop items.
class ShopManager : public Utils::Singleton<ShopManager> {
  KV_COMPONENT(ShopManager)
 public:
  /// Category name -> its items in order; filled at start.
  std::map<std::string, std::vector<Item*>> groupDictionary;

  /// The settings' categories; empty without a central manager or settings.
  const std::vector<ItemCategory>& shopItems() const;
  /// Some category is notable.
  bool notable() const;
  /// The first category named exactly `name`, or none.
  const ItemCategory* GetCategoryByName(const std::string& name) const;
  /// The first active item of the category `group`; none before start or for an unknown group.
  Item* FindActiveItem(const std::string& group) const;
  /// The first item, by category then item order, that is not unlocked; none when all are.
  Item* FindFirstLockedItem() const;

  void OnStart() override;
};

}  // namespace Kelvora::Shop
