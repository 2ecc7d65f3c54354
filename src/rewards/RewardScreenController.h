#pragma once
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/base/Texture.h"
#include "engine/content/Template.h"
#include "engine/tween/Tween.h"
#include "ui/ScreenController.h"

namespace engine::ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine::ui

namespace Kelvora::UI {

/// Presents a won reward: the closed gift box shakes and opens, a light burst fades in behind it
/// and turns, and the reward's icon and "+count" fade in while rising. A currency reward ends with
/// a label of the player's new total. Close works at any time, the animation running or not.
class RewardScreenController : public ScreenController {
  KV_COMPONENT(RewardScreenController)
 public:
  engine::Ref<engine::Transform> boxClose;
  engine::Ref<engine::Transform> boxOpen;
  engine::Ref<engine::ui::Image> gradient;
  engine::Ref<engine::ui::Image> rewardPreview;
  engine::Ref<engine::ui::CanvasGroup> rewardObject;
  engine::Ref<engine::ui::Text> rewardCount;
  engine::Ref<engine::ui::Image> rewardIcon;
  std::shared_ptr<engine::Template> currencyLabelPrefab;
  std::shared_ptr<engine::AudioClip> rewardClip;
  std::function<void()> callback;

  /// A picture reward (a shop item); a null `preview` leaves the template's preview picture.
  void ShowReward(std::shared_ptr<engine::Sprite> itemIcon, int itemCount, std::shared_ptr<engine::Sprite> preview,
                  std::function<void()> callback);
  /// An amount of the central manager's currency `currencyIndex`.
  void ShowReward(int currencyIndex, int count, std::function<void()> callback);
  /// Dismisses the screen at once and runs the callback.
  void Close() override;

 private:
  void PlayBoxAnimation(std::function<void()> completion);
  void OpenBox(std::function<void()> completion);
};

}  // namespace Kelvora::UI
