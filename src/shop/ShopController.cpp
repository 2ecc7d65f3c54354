/*
 * Runs the shop screen: enabling it rebuilds the tabs, settles on one category and hands it to
 * FillList, which rebuilds the cells and puts one item in use. Selecting another tab through
 * SelectCategory joins the same path. The current category and item are raw pointers into the
 * settings' data, so that data must stay in place while the shop holds them. The random unlock and
 * the video award work on the central manager's currency and report refusals through Toast.
 */
#include "shop/ShopController.h"

#include <algorithm>

#include "audio/AudioPlayer.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/base/Random.h"
#include "localization/LocalizationManager.h"
#include "services/AdsManager.h"
#include "shop/CategoryController.h"
#include "shop/Copies.h"
#include "shop/Item.h"
#include "shop/ItemCategory.h"
#include "shop/ItemController.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop {

using Manager::GameEvent;
using Manager::KelvoManager;

KV_DESCRIBE(ShopController, "Kelvora.Shop.ShopController", engine::Component) {
  type.Field("categoryRoot", &ShopController::categoryRoot);
  type.Field("categoryControllerPrefab", &ShopController::categoryControllerPrefab);
  type.Field("listRoot", &ShopController::listRoot);
  type.Field("itemControllerPrefab", &ShopController::itemControllerPrefab);
  type.Field("unlockRandomPrice", &ShopController::unlockRandomPrice);
  type.Field("watchVideoAward", &ShopController::watchVideoAward);
  type.Field("menuCanvasName", &ShopController::menuCanvasName);
  type.Op("UnlockRandom", &ShopController::UnlockRandom);
  type.Op("WatchVideo", &ShopController::WatchVideo);
  type.Op("Back", &ShopController::Back);
}

namespace {

// Looks for T on the copy's root only, so the prefab must carry its controller there. Null means
// no copy or no such controller, and callers skip that entry.
template <class T>
T* Make(const std::shared_ptr<engine::Template>& prefab, engine::Transform* parent) {
  engine::GameObject* go = CopyAtOrigin(prefab, parent);
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace

void ShopController::OnEnable() {
  ShopManager* shop = KelvoManager::shopManager();
  if (categoryRoot && categoryControllerPrefab) {
    ClearChildren(categoryRoot.get());
    categoryControllers.clear();
    // The earlier choice outlives its tab: the new tab of the same category takes its place.
    const ItemCategory* chosen = currentItemCategory;
    // Reset before the loop, so that the first-notable test and the fallback below see new tabs
    // only.
    currentCategoryController = nullptr;
    if (shop) {
      for (const ItemCategory& category : shop->shopItems()) {
        CategoryController* tab = Make<CategoryController>(categoryControllerPrefab, categoryRoot.get());
        if (!tab) continue;
        tab->Setup(category);
        categoryControllers.emplace_back(tab);
        // An earlier choice is matched by address. Without one the first notable category wins: if
        // the second and third are notable, the second is taken, and the third fails the test
        // because a current tab exists.
        if (chosen ? &category == chosen : !currentCategoryController && category.notable()) {
          currentCategoryController = tab;
          currentItemCategory = &category;
        }
      }
    }
    // Nothing matched: no category is notable, or the earlier choice got no tab this time.
    if (!currentCategoryController && !categoryControllers.empty()) {
      currentCategoryController = categoryControllers.front();
      currentItemCategory = currentCategoryController->category();
    }
    if (currentCategoryController) MarkSelected(currentCategoryController.get());
  }
  // Without tabs the list can still be filled, from the first category.
  if (!currentItemCategory && shop && !shop->shopItems().empty()) currentItemCategory = &shop->shopItems().front();
  if (!currentItemCategory) return;
  FillList(*currentItemCategory);
}

void ShopController::MarkSelected(CategoryController* tab) {
  // On enable the tab is already the current one, so it is selected without being unselected
  // first.
  if (currentCategoryController && currentCategoryController.get() != tab) currentCategoryController->SetUnselected();
  currentCategoryController = tab;
  tab->SetSelected();
}

void ShopController::SelectCategory(CategoryController* categoryController) {
  if (!categoryController) return;
  // The tab is marked even when its category is already listed; only a change of category rebuilds
  // the cells.
  MarkSelected(categoryController);
  const ItemCategory* category = categoryController->category();
  if (!category || category == currentItemCategory) return;
  currentItemCategory = category;
  FillList(*category);
}

void ShopController::FillList(const ItemCategory& category) {
  if (listRoot) ClearChildren(listRoot.get());
  itemControllers.clear();
  if (listRoot && itemControllerPrefab) {
    for (const auto& item : category.items) {
      if (!item) continue;
      ItemController* cell = Make<ItemController>(itemControllerPrefab, listRoot.get());
      if (!cell) continue;
      cell->Setup(item.get());
      itemControllers.emplace_back(cell);
    }
  }
  Item* active = nullptr;
  for (const auto& item : category.items)
    if (item && item->active()) {
      active = item.get();
      break;
    }
  if (!active && !category.items.empty()) active = category.items.front().get();
  if (active) currentItem = active;
  if (!currentItem) return;
  // currentItem already is this item, so ActivateItem takes no other out of use here; it activates
  // and saves this one.
  ActivateItem(currentItem);
  // The preview opens on the item in use.
  if (ItemController* cell = CellOf(currentItem)) cell->Activate();
}

ItemController* ShopController::CellOf(const Item* item) const {
  for (const auto& cell : itemControllers)
    if (cell && cell->item() == item) return cell.get();
  return nullptr;
}

// The old item is switched off without a save, since activating the new one saves right after.
void ShopController::ActivateItem(Item* item) {
  if (!item) return;
  // Another category's item stays in use: each category has an active item of its own.
  if (currentItem && currentItem != item && currentItem->category() == item->category())
    currentItem->SetActive(false, false);
  currentItem = item;
  item->SetActive(true, true);
}

// Each refusal comes before the coins are touched. The price may use up the balance: at 200, a
// player with 199 is refused and one with 200 goes through.
void ShopController::UnlockRandom() {
  if (!currentItemCategory) return;
  std::vector<Item*> locked;
  // An item unlocked by a measure ignores its saved flag: coins spent on it would buy nothing.
  for (const auto& item : currentItemCategory->items)
    if (item && !item->unlocked() && !dynamic_cast<ItemUnlockable*>(item.get())) locked.push_back(item.get());
  if (locked.empty()) return Toast("LOCALIZATION_KEY_ALL_ITEM_UNLOCKED");
  auto* central = KelvoManager::instance();
  if (!central || central->GetCurrency(0) < unlockRandomPrice) return Toast("LOCALIZATION_KEY_NOT_ENOUGH_COIN");
  // The list holds locked items only, so a single draw is enough.
  Item* pick = locked[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
  central->ConsumeCurrency(unlockRandomPrice, 0);
  pick->SetEnable(true, true);
  // Show the player what was won.
  if (ItemController* cell = CellOf(pick)) cell->Activate();
}

void ShopController::WatchVideo(int index) {
  Bridge::AdsManager* ads = KelvoManager::adsManager();
  if (!ads || !ads->IsRewardedVideoAdReady(0)) return Toast("LOCALIZATION_KEY_NO_VIDEO");
  // Copied, along with index, so that the callback needs nothing of this controller, which may be
  // gone when the video ends.
  const int award = watchVideoAward;
  ads->ShowRewardedVideoAd(
      [award, index](bool rewarded) {
        if (!rewarded) return Toast("LOCALIZATION_KEY_VIDEO_NOT_FINISH");
        if (auto* central = KelvoManager::instance()) central->UpdateCurrency(award, index);
      },
      0);
}

void ShopController::Back() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(0.6f, 0.8f);
  SendMessageUpwards("SwitchCanvas", menuCanvasName);
}

// The key is looked up only when someone listens; without a listener or a localization manager the
// notice is dropped.
void ShopController::Toast(const std::string& key) {
  auto* localization = KelvoManager::localizationManager();
  if (GameEvent::ToastPoped.empty() || !localization) return;
  GameEvent::ToastPoped.Invoke(localization->GetLocalizedValue(key));
}

}  // namespace Kelvora::Shop
