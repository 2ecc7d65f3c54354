#pragma once
#include "engine/base/Event.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kelvora::Shop {

class Item;
class ShopController;

/// One item cell of the shop's list.
class ItemController : public engine::Component {
  KV_COMPONENT(ItemController)
 public:
  /// A cell was picked: the preview shows its item.
  static inline engine::Event<Item*> ItemSelected;

  Item* item() const { return item_; }
  engine::Ref<engine::ui::Image> icon;
  engine::Ref<engine::GameObject> activeMark;
  engine::Ref<engine::GameObject> lockedMark;
  engine::Ref<engine::GameObject> notableMark;
  engine::Ref<engine::ui::Text> levelLabel;
  engine::Ref<engine::ui::Text> nameLabel;
  /// The shop screen above, found when the cell is made.
  engine::Ref<ShopController> shopController;

  void OnCreate() override;
  void OnEnable() override;

  void Setup(Item* item);
  /// Makes the item the active one through the shop screen.
  void Select();
  /// Picks the cell: its mark shows and the preview shows the item.
  void Activate();
  void Deactivate();

 private:
  void UpdateState();
  void OnItemUpdated(Item* item);
  void OnItemSelected(Item* item);
  Item* item_ = nullptr;
  bool picked_ = false;  // the preview shows this cell's item
};

}  // namespace Kelvora::Shop
