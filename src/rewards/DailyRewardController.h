#pragma once
#include <functional>
#include <vector>

#include "engine/tween/Tween.h"
#include "rewards/DailyRewardItemController.h"
#include "ui/ScreenController.h"

namespace engine::ui {
class CanvasGroup;
}
namespace Kelvora::Shop {
class Item;
}

namespace Kelvora::UI {

/// The daily reward screen: one claim a calendar day along a cycle of seven day slots, at the
/// normal or the double rate; the last slot can hand out the first locked shop item instead.
/// A claim closes the screen and then grants through the reward screen.
class DailyRewardController : public ScreenController {
  KV_COMPONENT(DailyRewardController)
 public:
  static constexpr int kCycleDays = 7;

  std::vector<engine::Ref<DailyRewardItemController>> itemControllers;
  engine::Ref<engine::GameObject> buttonsClaim;
  engine::Ref<engine::GameObject> buttonExBackground;
  engine::Ref<engine::GameObject> labelClaimed;
  engine::Ref<engine::ui::CanvasGroup> buttonNormal;
  engine::Tween buttonExTween;
  int currentIndex = 0;
  std::function<void()> callback;
  Shop::Item* ultraRewardItem = nullptr;

  /// Fills the slots and the buttons from the player log and opens the screen.
  void Open(std::function<void()> callback);
  void ClaimNormal();
  void ClaimEx();
  /// For the close button (the base screen's one too).
  void CloseDailyReward();
  void Close() override { CloseDailyReward(); }

  void OnDisable() override;

 private:
  void Claim(int rate);
  void Grant(int rate);
  /// Closes the canvas, dismisses the screen, then runs `then`; nothing without a canvas.
  void CloseThen(std::function<void()> then);
};

}  // namespace Kelvora::UI
