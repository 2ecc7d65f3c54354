#pragma once
#include <string>

#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Shop {

class Item;

/// Shows the active item of one category: a copy of its preview template under `itemRoot`,
/// replaced whenever another item of the category becomes active.
class ItemPreview : public engine::Component {
  KV_COMPONENT(ItemPreview)
 public:
  engine::Ref<engine::Transform> itemRoot;
  std::string categoryName;

  void OnEnable() override;
  void OnStart() override;

  /// Replaces whatever is below `root` with a copy of the item's preview template.
  static void Show(engine::Transform* root, const Item& item);

 private:
  void OnItemUpdated(Item* item);
};

}  // namespace Kelvora::Shop
