#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Shop {

class CategoryController;
class ItemController;
class Item;
struct ItemCategory;

/// The shop screen: one tab per shop category and a cell per item of the chosen category, both
/// made again each time the screen is enabled; also the random unlock and the video award.
/// It sits inside the canvas's content, so opening the canvas enables it.
class ShopController : public engine::Component {
  KV_COMPONENT(ShopController)
 public:
  engine::Ref<engine::Transform> categoryRoot;
  std::shared_ptr<engine::Template> categoryControllerPrefab;
  engine::Ref<engine::Transform> listRoot;
  std::shared_ptr<engine::Template> itemControllerPrefab;
  int unlockRandomPrice = 200;
  int watchVideoAward = 100;
  /// Key of the menu canvas the back button returns to.
  std::string menuCanvasName = "Main";

  std::vector<engine::Ref<CategoryController>> categoryControllers;
  std::vector<engine::Ref<ItemController>> itemControllers;
  engine::Ref<CategoryController> currentCategoryController;
  /// The item last activated through the shop.
  Item* currentItem = nullptr;
  /// The category the list shows; kept across openings.
  const ItemCategory* currentItemCategory = nullptr;

  void OnEnable() override;

  /// Marks the tab selected and lists its category.
  void SelectCategory(CategoryController* categoryController);
  /// Makes `item` the active one of its category, with save (which also unlocks it).
  void ActivateItem(Item* item);
  /// Spends `unlockRandomPrice` coins on one locked item of the listed category, picked at random.
  void UnlockRandom();
  /// Plays rewarded video 0 and grants `watchVideoAward` of currency `index` when it was watched.
  void WatchVideo(int index);
  /// Back to the menu canvas, through the canvas controller above.
  void Back();

  /// The localized text of `key` on the toast, when something shows toasts.
  static void Toast(const std::string& key);

 private:
  void MarkSelected(CategoryController* tab);
  void FillList(const ItemCategory& category);
  ItemController* CellOf(const Item* item) const;
};

}  // namespace Kelvora::Shop
