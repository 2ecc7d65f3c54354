/*
 * Describes the category record and answers its two questions by asking the items in order,
 * stopping at the first yes. Null items are skipped, and an empty list answers false.
 */
#include "shop/ItemCategory.h"

#include "shop/Item.h"

namespace Kelvora::Shop {

KV_DESCRIBE_RECORD(ItemCategory, "Kelvora.Shop.ItemCategory") {
  type.Field("name", &ItemCategory::name);
  type.Field("sprite", &ItemCategory::sprite);
  type.Field("items", &ItemCategory::items);
}

bool ItemCategory::active() const {
  for (const auto& item : items)
    if (item && item->active()) return true;
  return false;
}

bool ItemCategory::notable() const {
  for (const auto& item : items)
    if (item && item->notable()) return true;
  return false;
}

}  // namespace Kelvora::Shop
