// The menu buttons of the daily reward and the spin wheel.
#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "rewards/DailyRewardButton.h"
#include "rewards/SpinWheelButton.h"
#include "services/AdsManager.h"

namespace Kelvora::UI {

KV_DESCRIBE(DailyRewardButton, "Kelvora.UI.DailyRewardButton", engine::Component) {
  type.Op("ShowDailyReward", &DailyRewardButton::ShowDailyReward);
}
KV_DESCRIBE(SpinWheelButton, "Kelvora.UI.SpinWheelButton", engine::Component) {
  type.Op("ShowSpinWheel", &SpinWheelButton::ShowSpinWheel);
}

namespace {
// The native ad of slot 0 would cover the screen about to open.
void PrepareForScreen() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  if (auto* ads = Manager::KelvoManager::adsManager()) ads->HideNativeAd(0);
}
}  // namespace

void DailyRewardButton::ShowDailyReward() {
  PrepareForScreen();
  if (auto* manager = Manager::KelvoManager::instance()) manager->ShowDailyReward(nullptr);
}

void SpinWheelButton::ShowSpinWheel() {
  PrepareForScreen();
  if (auto* manager = Manager::KelvoManager::instance()) manager->ShowSpinWheel(nullptr);
}

}  // namespace Kelvora::UI
