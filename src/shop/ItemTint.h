#pragma once
#include <optional>
#include <string>

#include "engine/base/Color.h"
#include "engine/render/Shape.h"
#include "engine/reflect/Describe.h"

namespace engine {
class Template;
}

namespace Kelvora::Shop {

class Item;

/// Paints its object's shape in the colour of the active item of a shop category: the colour of
/// the shape at the root of the item's `itemPrefab`. Read whenever the object is enabled (a
/// spawned bot, a loaded cannon); without a shop manager or an active coloured item the shape
/// keeps its own colour.
class ItemTint : public engine::Component {
  KV_COMPONENT(ItemTint)
 public:
  std::string categoryName;
  /// The shape painted; the object's own when unset.
  engine::Ref<engine::Shape> shape;

  /// The colour an item shows with: its preview template's root shape colour, or none.
  static std::optional<engine::Color> ColorOf(const Item& item);

  void OnEnable() override;
};

}  // namespace Kelvora::Shop
