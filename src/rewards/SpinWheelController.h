#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/GameSettings.h"
#include "engine/audio/AudioClip.h"
#include "engine/tween/Tween.h"
#include "ui/ScreenController.h"

namespace engine::ui {
class Button;
}
namespace Kelvora::Shop {
class Item;
}

namespace Kelvora::UI {

/// The lottery wheel: eight slots at 45-degree steps; a spin picks one by the configured weights
/// and turns the wheel for 5.5 s to rest on it, then grants it through the reward screen. A spin
/// costs a ticket; without tickets the video button spins instead.
class SpinWheelController : public ScreenController {
  KV_COMPONENT(SpinWheelController)
 public:
  static constexpr float kSpinSeconds = 5.5f;
  /// The tween's end angle for a slot; it rests at 157.5 - 45 * index degrees.
  static float TargetAngle(int index) { return -2002.5f - 45.f * static_cast<float>(index); }

  engine::Ref<engine::Transform> wheelRoot;
  std::vector<engine::Ref<engine::GameObject>> items;
  engine::Ref<engine::ui::Button> ButtonWithVideo;
  engine::Ref<engine::ui::Button> ButtonWithTicket;
  int ticketCurrencyIndex = 1;
  std::shared_ptr<engine::AudioClip> spinWheelClip;
  std::function<void()> callback;
  Shop::Item* ultraRewardItem = nullptr;

  /// An index into `rewards` drawn in proportion to the weights; -1 when they add up to 0.
  static int FindItemByWeight(const std::vector<Manager::SpinRewardCurrency>& rewards);

  void Open(std::function<void()> callback);
  /// For the ticket button: spends a ticket and spins.
  void Spin();
  /// Spins without spending (the video button's reward).
  void DoSpin();
  void CloseSpinWheel();
  void Close() override { CloseSpinWheel(); }
  bool spinning() const { return spinning_; }

  void OnEnable() override;
  void OnCurrencyUpdated(int amount, int currencyIndex);

 private:
  void SetupWheel();
  void UpdateSpinButton();
  void SetButtonsInteractable(bool interactable);
  void Grant(int index);

  bool spinning_ = false;
};

}  // namespace Kelvora::UI
