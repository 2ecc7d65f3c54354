#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Kelvora::Shop {

struct ItemCategory;
class ShopController;

/// One category tab of the shop screen.
class CategoryController : public engine::Component {
  KV_COMPONENT(CategoryController)
 public:
  const ItemCategory* category() const { return category_; }
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::GameObject> selectMark;
  engine::Ref<engine::GameObject> notableMark;
  bool selected = false;
  /// The shop screen above, found when the tab first becomes active.
  engine::Ref<ShopController> shopController;

  void OnStart() override;

  /// Shows `category`: icon, localized title on every text of the tab, unselected.
  void Setup(const ItemCategory& category);
  /// For the tab's button.
  void Select();
  /// Selected tabs show their mark and take no press.
  void SetSelected();
  void SetUnselected();

 private:
  void UpdateState();
  const ItemCategory* category_ = nullptr;
};

}  // namespace Kelvora::Shop
