/*
 * Offers a rewarded video behind a button. Enabling chooses between the button and its
 * replacement, a press tests readiness again and starts the ad, and the result comes back later
 * through a callback. A result goes to analytics first and then either runs the bound actions or
 * shows a message.
 */
#include "screens/RewardVideoButton.h"

#include "audio/AudioPlayer.h"
#include "core/Constants.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "localization/LocalizationManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"

namespace Kelvora::UI {

using Manager::GameEvent;
using Manager::KelvoManager;

namespace {

// Nobody to show it, or no texts to show: the message is dropped.
void Toast(const std::string& key) {
  auto* texts = KelvoManager::localizationManager();
  if (GameEvent::ToastPoped.empty() || !texts) return;
  GameEvent::ToastPoped.Invoke(texts->GetLocalizedValue(key));
}

}  // namespace

KV_DESCRIBE(RewardVideoButton, "Kelvora.UI.RewardVideoButton", engine::Component) {
  type.Field("invisibleWhenNoValid", &RewardVideoButton::invisibleWhenNoValid);
  type.Field("target", &RewardVideoButton::target);
  type.Field("objectWhenNoValid", &RewardVideoButton::objectWhenNoValid);
  type.Field("index", &RewardVideoButton::index);
  type.Field("flag", &RewardVideoButton::flag);
  type.Field("onRewarded", &RewardVideoButton::onRewarded);
  type.Op("ButtonClicked", &RewardVideoButton::ButtonClicked);
}

bool RewardVideoButton::IsVideoReady() const {
  auto* ads = KelvoManager::adsManager();
  return ads && ads->IsRewardedVideoAdReady(index);
}

void RewardVideoButton::OnEnable() {
  engine::GameObject* button = target.get();
  engine::GameObject* replacement = objectWhenNoValid.get();
  if (IsVideoReady()) {
    if (button) button->SetActive(true);
    if (replacement) replacement->SetActive(false);
    return;
  }
  // With invisibleWhenNoValid set, both objects are switched off. Without it the replacement takes
  // over, and if there is none the button is left as it is, so that a press can still answer with
  // the no-video message.
  if (button && (invisibleWhenNoValid || replacement)) button->SetActive(false);
  if (replacement) replacement->SetActive(!invisibleWhenNoValid);
}

void RewardVideoButton::ButtonClicked() {
  if (Audio::AudioPlayer::IsInstanceExists()) Audio::AudioPlayer::instance()->PlaySFX(1.f);
  if (!IsVideoReady()) {
    Toast(Manager::Constants::LOCALIZATION_KEY_NO_VIDEO);
    return;
  }
  // The result comes after the video, when this button may be gone; self is tested before use and
  // such a result is dropped.
  engine::Ref<RewardVideoButton> self = this;
  // The manager needs no null test here: IsVideoReady is true only when there is one.
  KelvoManager::adsManager()->ShowRewardedVideoAd(
      [self](bool rewarded) {
        if (self) self->OnVideoResult(rewarded);
      },
      index);
}

void RewardVideoButton::OnVideoResult(bool rewarded) {
  // Recorded before the actions run, so the report does not depend on what they do to this screen.
  RecordAttempt(rewarded);
  if (rewarded) onRewarded.Invoke();
  else Toast(Manager::Constants::LOCALIZATION_KEY_VIDEO_NOT_FINISH);
}

void RewardVideoButton::RecordAttempt(bool success) const {
  if (auto* analytics = KelvoManager::analyticsManager())
    analytics->CustomEvent("rewardedVideo", {{"flag", flag}, {"success", success ? "true" : "false"}});
}

}  // namespace Kelvora::UI
