/*
 * Runs the spin wheel: fills its slots, draws a winner by weight, turns the wheel to it and grants
 * the reward. The winner is fixed in DoSpin before the wheel moves, and the same index then
 * travels through the tween into Grant, so the animation only displays a result already decided.
 * SetupWheel decides whether the last slot holds a shop item and keeps it in ultraRewardItem,
 * which Grant relies on. spinning_ blocks a second spin until the first has ended, and currency
 * events keep the two spin buttons in step with the ticket balance.
 */
#include "rewards/SpinWheelController.h"

#include <string>

#include "audio/AudioPlayer.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/base/Random.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shop/Item.h"
#include "shop/ShopManager.h"

namespace Kelvora::UI {

using Manager::KelvoManager;

KV_DESCRIBE(SpinWheelController, "Kelvora.UI.SpinWheelController", ScreenController) {
  type.Field("wheelRoot", &SpinWheelController::wheelRoot);
  type.Field("items", &SpinWheelController::items);
  type.Field("ButtonWithVideo", &SpinWheelController::ButtonWithVideo);
  type.Field("ButtonWithTicket", &SpinWheelController::ButtonWithTicket);
  type.Field("ticketCurrencyIndex", &SpinWheelController::ticketCurrencyIndex);
  type.Field("spinWheelClip", &SpinWheelController::spinWheelClip);
  type.Op("Spin", &SpinWheelController::Spin);
  type.Op("DoSpin", &SpinWheelController::DoSpin);
  type.Op("CloseSpinWheel", &SpinWheelController::CloseSpinWheel);
  type.Op("Close", &SpinWheelController::Close);
}

namespace {

// Null while the manager or its settings are absent; the pointer stays owned by the manager.
const Manager::SpinWheel* Table() {
  auto* manager = KelvoManager::instance();
  return manager && manager->gameSettings ? &manager->gameSettings->spinWheelSetting : nullptr;
}

void ShowInSlot(engine::GameObject* slot, std::shared_ptr<engine::Sprite> sprite, int count) {
  if (!slot) return;
  if (auto* image = slot->GetComponentInChildren<engine::ui::Image>(true)) image->sprite = std::move(sprite);
  if (auto* text = slot->GetComponentInChildren<engine::ui::Text>(true)) text->text = std::to_string(count);
}

}  // namespace

// Each entry owns a stretch of the range from 0 to the total, as wide as its weight. With weights
// 5, 0 and 15 the total is 20: a pick of 3 gives index 0, and a pick of 12 passes 5 and 5 and
// lands on index 2. A weight of 0 is never chosen. An empty list or a total that is not positive
// gives -1, which DoSpin treats as no spin.
int SpinWheelController::FindItemByWeight(const std::vector<Manager::SpinRewardCurrency>& rewards) {
  int total = 0;
  for (const auto& r : rewards) total += r.weight;
  if (total <= 0) return -1;
  const int pick = engine::Random::Range(0, total);
  int sum = 0;
  for (size_t i = 0; i < rewards.size(); ++i) {
    sum += rewards[i].weight;
    if (pick < sum) return static_cast<int>(i);
  }
  return -1;
}

void SpinWheelController::Open(std::function<void()> then) {
  callback = std::move(then);
  SetupWheel();
  // The canvas opens on the screen's first frame (ScreenController), once it has set itself up.
  openOnStart = true;
}

void SpinWheelController::SetupWheel() {
  auto* manager = KelvoManager::instance();
  const Manager::SpinWheel* table = Table();
  if (!manager || !table) return;
  for (size_t a = 0; a < items.size(); ++a) {
    engine::GameObject* slot = items[a].get();
    auto* shop = KelvoManager::shopManager();
    // Only the last slot can hold the shop item. Earlier slots clear ultraRewardItem and the last
    // one decides it, so an item from a previous setup does not linger. If no item is locked, the
    // pointer is null and the slot falls through to its currency reward.
    if (table->ultraRewardFromShopItems && a + 1 == items.size() && shop) {
      ultraRewardItem = shop->FindFirstLockedItem();
      if (ultraRewardItem) {
        ShowInSlot(slot, ultraRewardItem->sprite, 1);
        continue;
      }
    } else {
      ultraRewardItem = nullptr;
    }
    // Slots beyond the currency table are left showing what they had.
    if (a >= table->rewardCurrencies.size()) continue;
    const Manager::SpinRewardCurrency& reward = table->rewardCurrencies[a];
    std::shared_ptr<engine::Sprite> icon;
    if (reward.currencyIndex >= 0 && static_cast<size_t>(reward.currencyIndex) < manager->currencies().size())
      icon = manager->currencies()[static_cast<size_t>(reward.currencyIndex)].icon;
    ShowInSlot(slot, std::move(icon), reward.count);
  }
}

void SpinWheelController::Spin() {
  // A press in the frame before the spin's start step has disabled the buttons.
  if (spinning_) return;
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  // The ticket is taken after the spinning_ check, so a press during a spin costs nothing. DoSpin
  // itself charges nothing and can be called directly.
  if (auto* manager = KelvoManager::instance()) manager->UpdateCurrency(-1, ticketCurrencyIndex);
  DoSpin();
}

void SpinWheelController::DoSpin() {
  if (spinning_) return;
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(spinWheelClip, 1.f, false);
  const Manager::SpinWheel* table = Table();
  const int index = table ? FindItemByWeight(table->rewardCurrencies) : -1;
  engine::Transform* wheel = wheelRoot.get();
  if (index < 0 || !wheel) return;
  // Set at once rather than in OnStart, because the tween starts later and another press could
  // come in between.
  spinning_ = true;
  engine::Ref<SpinWheelController> self = this;
  // Unscaled time keeps the wheel turning when the game's time scale is changed or zero.
  engine::tweens::RotateZ(wheel, TargetAngle(index), kSpinSeconds, engine::RotateMode::Beyond360)
      .SetEase(engine::Ease::OutQuart)
      .SetUnscaled()
      .OnStart([self] {
        if (!self) return;
        self->SetButtonsInteractable(false);
        // Every spin starts from the same angle, wherever the last one stopped.
        if (auto* w = self->wheelRoot.get()) w->SetLocalEulerAngles(glm::vec3(0, 0, 157.5f));
      })
      .OnComplete([self, index] {
        // The Ref guards against a screen destroyed during the spin; in that case nothing is
        // granted.
        if (!self) return;
        self->spinning_ = false;
        self->Grant(index);
        self->SetButtonsInteractable(true);
      });
}

void SpinWheelController::Grant(int index) {
  const Manager::SpinWheel* table = Table();
  if (!table) return;
  auto* manager = KelvoManager::instance();
  // The weights come from the currency table even for the last slot, so its entry there sets the
  // odds of the shop item. When an item is held, it replaces that entry's currency reward.
  if (table->ultraRewardFromShopItems && index + 1 == static_cast<int>(items.size()) && ultraRewardItem) {
    ultraRewardItem->SetEnable(true, false);
    engine::Ref<SpinWheelController> self = this;
    // The wheel is refilled when the reward screen runs this callback. The item just granted is
    // enabled by then, so the search can move on to the next locked one.
    if (manager) manager->ShowRewardScreen(ultraRewardItem->sprite, 1, [self] {
      if (self) self->SetupWheel();
    });
    return;
  }
  // The table is fetched again after the spin, so the index is checked against its present size.
  if (index < 0 || static_cast<size_t>(index) >= table->rewardCurrencies.size()) return;
  const Manager::SpinRewardCurrency& reward = table->rewardCurrencies[static_cast<size_t>(index)];
  // The reward screen's total label comes at the end of its animation, after this credit.
  if (!manager) return;
  manager->ShowRewardScreen(reward.currencyIndex, reward.count, nullptr);
  manager->UpdateCurrency(reward.count, reward.currencyIndex);
}

void SpinWheelController::SetButtonsInteractable(bool interactable) {
  if (auto* b = ButtonWithVideo.get()) b->interactable = interactable;
  if (auto* b = ButtonWithTicket.get()) b->interactable = interactable;
}

void SpinWheelController::OnEnable() {
  // The event reports only later changes, so the buttons are first set from the current balance.
  UpdateSpinButton();
  Subscribe(Manager::GameEvent::CurrencyUpdated, &SpinWheelController::OnCurrencyUpdated);
}

void SpinWheelController::OnCurrencyUpdated(int, int currencyIndex) {
  // Other currencies change too, for instance when a reward is credited, and do not affect the
  // buttons.
  if (currencyIndex == ticketCurrencyIndex) UpdateSpinButton();
}

void SpinWheelController::UpdateSpinButton() {
  auto* manager = KelvoManager::instance();
  if (!manager) return;
  // Exactly one button is shown: the ticket button from a balance of 1 upward, the video button at
  // 0 or below.
  const bool tickets = manager->GetCurrency(ticketCurrencyIndex) > 0;
  if (auto* b = ButtonWithVideo.get()) b->gameObject()->SetActive(!tickets);
  if (auto* b = ButtonWithTicket.get()) b->gameObject()->SetActive(tickets);
}

void SpinWheelController::CloseSpinWheel() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(0.6f, 0.8f);
  if (!tweeningCanvas) tweeningCanvas = GetComponentInChildren<TweeningCanvas>(true);
  // The canvas is checked first, so BeginClosing is not called when there is nothing to close.
  if (!tweeningCanvas || !BeginClosing()) return;
  engine::Ref<SpinWheelController> self = this;
  tweeningCanvas->Close([self] {
    if (!self) return;
    // The callback is copied to a local and runs before Dismiss, the reverse of the daily reward
    // screen's order, so it still finds this screen undismissed.
    if (auto then = self->callback) then();
    self->Dismiss();
  });
}

}  // namespace Kelvora::UI
