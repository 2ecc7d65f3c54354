/*
 * Runs the daily reward screen from the player log to the granted reward. Open works out which
 * slots are claimed and which one is today's, fills them, and leaves the choice in currentIndex
 * and ultraRewardItem. ClaimNormal and ClaimEx pass a rate to Claim, which reads those two
 * members, so Open has to come first. Claim and CloseDailyReward both end in CloseThen, which runs
 * their follow-up only after the canvas has closed and the screen is dismissed.
 */
#include "rewards/DailyRewardController.h"

#include "audio/AudioPlayer.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "persistence/GameSave.h"
#include "persistence/GameSaveManager.h"
#include "shop/Item.h"
#include "shop/ShopManager.h"

namespace Kelvora::UI {

using Manager::KelvoManager;

KV_DESCRIBE(DailyRewardController, "Kelvora.UI.DailyRewardController", ScreenController) {
  type.Field("itemControllers", &DailyRewardController::itemControllers);
  type.Field("buttonsClaim", &DailyRewardController::buttonsClaim);
  type.Field("buttonExBackground", &DailyRewardController::buttonExBackground);
  type.Field("labelClaimed", &DailyRewardController::labelClaimed);
  type.Field("buttonNormal", &DailyRewardController::buttonNormal);
  type.Op("ClaimNormal", &DailyRewardController::ClaimNormal);
  type.Op("ClaimEx", &DailyRewardController::ClaimEx);
  type.Op("CloseDailyReward", &DailyRewardController::CloseDailyReward);
  type.Op("Close", &DailyRewardController::Close);
}

namespace {

// Points into the manager's settings and owns nothing; null while there is no manager or no
// settings, which callers must check.
const Manager::DailyReward* Table() {
  auto* manager = KelvoManager::instance();
  return manager && manager->gameSettings ? &manager->gameSettings->dailyRewardSetting : nullptr;
}

// Returns a copy, so Open works on one snapshot of the log. Changes made to it would be lost;
// Claim therefore goes to the save manager's log directly. Without a save manager the result is a
// default log.
GameSave::PlayerLog PlayerLogNow() {
  if (auto* saves = KelvoManager::gameSaveManager()) return saves->GetPlayerLog();
  return {};
}

// An index outside the currency list gives a null icon instead of reading past the end.
std::shared_ptr<engine::Sprite> CurrencyIcon(int index) {
  auto* manager = KelvoManager::instance();
  if (!manager || index < 0 || static_cast<size_t>(index) >= manager->currencies().size()) return nullptr;
  return manager->currencies()[static_cast<size_t>(index)].icon;
}

// The item a recorded shop claim handed out; none when it is no longer in the shop.
Shop::Item* ClaimedItem(const GameSave::UltraRewardClaimHistory& claim) {
  auto* shop = KelvoManager::shopManager();
  const Shop::ItemCategory* category = shop ? shop->GetCategoryByName(claim.shopCategoryName) : nullptr;
  if (!category) return nullptr;
  // Ids are compared within the recorded category only, and empty entries are skipped. The
  // returned pointer still belongs to the category.
  for (const auto& item : category->items)
    if (item && item->id == claim.shopItemId) return item.get();
  return nullptr;
}

}  // namespace

void DailyRewardController::Open(std::function<void()> then) {
  callback = std::move(then);
  const Manager::DailyReward* table = Table();
  const GameSave::PlayerLog log = PlayerLogNow();
  const bool claimed = log.hasClaimed();
  const int slots = static_cast<int>(itemControllers.size());
  // Both positions wrap after seven days. Subtracting before the modulo matters at the end of a
  // cycle: with claimTimes 7 and today claimed, lastClaimed is 6 and the full row stays marked,
  // while the next day next is 0 and the row starts empty.
  const int next = log.claimTimes % kCycleDays;
  const int lastClaimed = (log.claimTimes - 1) % kCycleDays;
  // Cleared on each opening, so that a shop item found earlier cannot be granted by a later claim.
  ultraRewardItem = nullptr;

  for (int i = 0; i < slots; ++i) {
    // With claimTimes 3, slots 0 to 2 are marked in both cases. If today is still open, slot 3
    // glows and becomes currentIndex; once today is claimed, no slot glows.
    const bool mark = claimed ? i <= lastClaimed : i < next;
    const bool glow = !claimed && i == next;
    if (glow) currentIndex = i;

    std::shared_ptr<engine::Sprite> sprite;
    int count = 0;
    bool shown = false;
    if (table && table->ultraRewardFromShopItems && i == slots - 1) {
      // This is reached only for the last slot, so slots is at least 1 and the modulo cannot
      // divide by zero.
      if (claimed && log.claimTimes % slots == 0) {
        // Today's claim was a last-slot claim: show what it handed out.
        const auto& history = log.ultraRewardClaimHistories;
        // The newest entry counts as today's only if the history has one entry for each completed
        // row: with 14 claims and 7 slots it must hold 2. Otherwise shown stays false and the slot
        // falls back to its currency reward. An item that has left the shop still shows a count of
        // 1, but no picture.
        if (!history.empty() && static_cast<size_t>(log.claimTimes / slots) == history.size()) {
          Shop::Item* item = ClaimedItem(history.back());
          sprite = item ? item->sprite : nullptr;
          count = 1;
          shown = true;
        }
      } else if (auto* shop = KelvoManager::shopManager()) {
        ultraRewardItem = shop->FindFirstLockedItem();
        if (ultraRewardItem) {
          sprite = ultraRewardItem->sprite;
          count = 1;
          shown = true;
        }
      }
    }
    // Common path for ordinary slots, and the fallback for a last slot without a shop item. A slot
    // beyond the currency table gets no sprite and a count of 0.
    if (!shown && table && static_cast<size_t>(i) < table->rewardCurrencies.size()) {
      const Manager::RewardCurrency& reward = table->rewardCurrencies[static_cast<size_t>(i)];
      sprite = CurrencyIcon(reward.currencyIndex);
      count = reward.count;
    }
    if (auto* slot = itemControllers[static_cast<size_t>(i)].get()) slot->Setup(sprite, count, glow, mark);
  }

  if (auto* claim = buttonsClaim.get()) claim->SetActive(!claimed);
  if (auto* label = labelClaimed.get()) label->SetActive(claimed);
  if (!claimed) {
    if (auto* normal = buttonNormal.get()) {
      // The normal claim button fades in late: after 1.5 seconds of delay and 1 second of fade it
      // becomes interactable. The callback holds a Ref because the group may be gone by then.
      normal->alpha = 0;
      engine::Ref<engine::ui::CanvasGroup> group = normal;
      engine::tweens::Alpha(normal, 1, 1).SetDelay(1.5f).SetEase(engine::Ease::Linear).OnComplete([group] {
        if (!group) return;
        if (auto* button = group->gameObject()->GetComponent<engine::ui::Button>()) button->interactable = true;
      });
    }
    if (auto* background = buttonExBackground.get()) {
      // The pulse loops without end, so the previous one is killed before its handle is
      // overwritten. Starting from scale 1 keeps the swing between 1 and 1.05.
      background->transform()->localScale = glm::vec3(1);
      buttonExTween.Kill();
      buttonExTween = engine::tweens::Scale(background->transform(), 1.05f, 0.5f)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetUnscaled();
    }
  }

  // The canvas opens on the screen's first frame (ScreenController), once it has set itself up.
  openOnStart = true;
}

void DailyRewardController::ClaimNormal() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  Claim(1);
}

void DailyRewardController::ClaimEx() { Claim(2); }

void DailyRewardController::Claim(int rate) {
  // Granted from the close's end, when the screen is already on its way out; everything the
  // grant needs is taken along.
  const int last = static_cast<int>(itemControllers.size()) - 1;
  // Members are copied into the lambda, so the grant reads nothing from the screen. It is mutable
  // so that the callback can be moved on to the reward screen.
  CloseThen([index = currentIndex, last, rate, item = ultraRewardItem, then = callback]() mutable {
    const Manager::DailyReward* table = Table();
    auto* manager = KelvoManager::instance();
    auto* saves = KelvoManager::gameSaveManager();
    // A shop item is unlocked and logged with its category and id, which Open later uses to show
    // it again. The rate plays no part here: the item is granted once at either rate.
    if (table && table->ultraRewardFromShopItems && item && index == last) {
      item->SetEnable(true, false);
      if (saves) saves->GetPlayerLog().ClaimUltraRewardFromShop(item->category(), item->id);
      if (manager) manager->ShowRewardScreen(item->sprite, 1, std::move(then));
    } else if (table && index >= 0 && static_cast<size_t>(index) < table->rewardCurrencies.size()) {
      const Manager::RewardCurrency& reward = table->rewardCurrencies[static_cast<size_t>(index)];
      // A reward of 50 gives 50 from ClaimNormal and 100 from ClaimEx; the reward screen shows the
      // same multiplied amount.
      const int amount = reward.count * rate;
      if (manager) manager->UpdateCurrency(amount, reward.currencyIndex);
      if (saves) saves->GetPlayerLog().Claim();
      if (manager) manager->ShowRewardScreen(reward.currencyIndex, amount, std::move(then));
    }
    Manager::GameEvent::DailyRewardClaimed.Invoke(index);
  });
}

void DailyRewardController::CloseDailyReward() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(0.6f, 0.8f);
  CloseThen([then = callback] {
    if (then) then();
  });
}

void DailyRewardController::CloseThen(std::function<void()> then) {
  if (!tweeningCanvas) tweeningCanvas = GetComponentInChildren<TweeningCanvas>(true);
  // BeginClosing comes after the canvas check, so a screen without a canvas is not put into its
  // closing state.
  if (!tweeningCanvas || !BeginClosing()) return;
  engine::Ref<DailyRewardController> self = this;
  // The canvas finishes later, so the screen is held by Ref and checked first. Dismiss precedes
  // the follow-up, which may open another screen.
  tweeningCanvas->Close([self, then = std::move(then)] {
    if (!self) return;
    self->Dismiss();
    if (then) then();
  });
}

// The pulse has no end of its own and must be stopped here.
void DailyRewardController::OnDisable() { buttonExTween.Kill(); }

}  // namespace Kelvora::UI
