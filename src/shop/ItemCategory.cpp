#include "shop/ItemCategory.h"

namespace Kelvora::Shop {

KV_DESCRIBE_RECORD(ItemCategory, "Kelvora.Shop.ItemCategory") {
  type.Field("name", &ItemCategory::name);
  type.Field("sprite", &ItemCategory::sprite);
  type.Field("items", &ItemCategory::items);
}

}  // namespace Kelvora::Shop
