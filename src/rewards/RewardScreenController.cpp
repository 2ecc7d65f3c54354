/*
 * Presents one reward as a timed chain of tweens. Either ShowReward form fills in the count and
 * icon, stores the callback and starts PlayBoxAnimation, which shakes the closed box and then
 * calls OpenBox to reveal the reward. The completion passed along this chain belongs to the
 * animation, while the stored callback runs only from Close. The two are independent, so closing
 * early still runs the callback.
 */
#include "rewards/RewardScreenController.h"

#include <string>

#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widgets/CurrencyLabel.h"

namespace Kelvora::UI {

using Manager::KelvoManager;

KV_DESCRIBE(RewardScreenController, "Kelvora.UI.RewardScreenController", ScreenController) {
  type.Field("boxClose", &RewardScreenController::boxClose);
  type.Field("boxOpen", &RewardScreenController::boxOpen);
  type.Field("gradient", &RewardScreenController::gradient);
  type.Field("rewardPreview", &RewardScreenController::rewardPreview);
  type.Field("rewardObject", &RewardScreenController::rewardObject);
  type.Field("rewardCount", &RewardScreenController::rewardCount);
  type.Field("rewardIcon", &RewardScreenController::rewardIcon);
  type.Field("currencyLabelPrefab", &RewardScreenController::currencyLabelPrefab);
  type.Field("rewardClip", &RewardScreenController::rewardClip);
  type.Op("Close", &RewardScreenController::Close);
}

void RewardScreenController::ShowReward(std::shared_ptr<engine::Sprite> itemIcon, int itemCount,
                                        std::shared_ptr<engine::Sprite> preview, std::function<void()> then) {
  callback = std::move(then);
  if (auto* text = rewardCount.get()) text->text = "+" + std::to_string(itemCount);
  if (auto* icon = rewardIcon.get()) icon->sprite = std::move(itemIcon);
  if (preview)
    if (auto* image = rewardPreview.get()) image->sprite = std::move(preview);
  PlayBoxAnimation(nullptr);
}

void RewardScreenController::ShowReward(int currencyIndex, int count, std::function<void()> then) {
  callback = std::move(then);
  std::shared_ptr<engine::Sprite> currencyIcon;
  // Without a manager, or with an index outside the currency list, the icon is cleared but the
  // count and the animation still run.
  if (auto* manager = KelvoManager::instance()) {
    const auto& currencies = manager->currencies();
    if (currencyIndex >= 0 && static_cast<size_t>(currencyIndex) < currencies.size())
      currencyIcon = currencies[static_cast<size_t>(currencyIndex)].icon;
  }
  if (auto* text = rewardCount.get()) text->text = "+" + std::to_string(count);
  if (auto* icon = rewardIcon.get()) icon->sprite = std::move(currencyIcon);
  engine::Ref<RewardScreenController> self = this;
  // The label is created only when the reveal has finished. Close may have destroyed the screen by
  // then, hence the Ref.
  PlayBoxAnimation([self, currencyIndex] {
    if (!self || !self->currencyLabelPrefab) return;
    engine::GameObject* copy = engine::Instantiate(self->currencyLabelPrefab, self->transform());
    if (!copy) return;
    if (auto* label = copy->GetComponent<Currency::UI::CurrencyLabel>()) {
      // The index has to be set before Setup, so that the label is set up for this currency.
      label->currencyIndex = currencyIndex;
      label->Setup();
    }
  });
}

void RewardScreenController::PlayBoxAnimation(std::function<void()> completion) {
  engine::Ref<RewardScreenController> self = this;
  // The lambda is mutable because it moves completion onward, so it is good for one call. Exactly
  // one of the branches below takes it.
  auto open = [self, completion = std::move(completion)]() mutable {
    if (self) self->OpenBox(std::move(completion));
  };
  // Four passes of 0.1 seconds delay the opening by 0.4 seconds. Without a closed box there is
  // nothing to shake, and the box opens at once.
  if (auto* box = boxClose.get()) {
    // Out and back twice.
    engine::tweens::RotateZ(box, 10, 0.1f).SetEase(engine::Ease::Linear).SetLoops(4, engine::LoopType::Yoyo).OnComplete(std::move(open));
  } else {
    open();
  }
}

void RewardScreenController::OpenBox(std::function<void()> completion) {
  if (auto* closed = boxClose.get()) closed->gameObject()->SetActive(false);
  if (auto* opened = boxOpen.get()) opened->gameObject()->SetActive(true);
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(rewardClip, 1.f, false);
  // The burst fades to half strength once but turns without end, 10 degrees further each second.
  if (auto* burst = gradient.get()) {
    engine::tweens::Alpha(burst, 0.5f, 2.5f).SetEase(engine::Ease::Linear);
    engine::tweens::RotateZ(burst->transform(), 10, 1, engine::RotateMode::Beyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
  }
  auto* group = rewardObject.get();
  if (!group) {
    // With no reward object there is no tween to wait for, so completion runs here; otherwise the
    // currency label would never appear.
    if (completion) completion();
    return;
  }
  // The fade and the rise share a delay of 1 second and a length of 0.5, so they end together
  // about 1.5 seconds after the box opens. Completion hangs on the rise alone and runs once.
  engine::tweens::Alpha(group, 1, 0.5f).SetDelay(1).SetEase(engine::Ease::Linear);
  engine::tweens::AnchorY(group->gameObject()->rectTransform(), 100, 0.5f)
      .SetDelay(1)
      .SetEase(engine::Ease::Linear)
      .OnComplete([completion = std::move(completion)] {
        if (completion) completion();
      });
}

void RewardScreenController::Close() {
  // Keeps the dismissal message and the callback from being repeated once closing has begun.
  if (!BeginClosing()) return;
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  SendMessageUpwards("ScreenDismissed", static_cast<engine::Object*>(this));
  // The callback is moved into a local, so it stays alive while it runs even if it reaches back to
  // this screen. It runs before Destroy is requested.
  if (auto then = std::move(callback)) then();
  engine::Destroy(gameObject());
}

}  // namespace Kelvora::UI
