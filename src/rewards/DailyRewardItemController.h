#pragma once
#include <memory>

#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Kelvora::UI {

/// One day slot of the daily reward screen: the reward's icon and amount, the glow behind
/// today's slot and the claimed mark.
class DailyRewardItemController : public engine::Component {
  KV_COMPONENT(DailyRewardItemController)
 public:
  engine::Ref<engine::ui::Image> itemIcon;
  engine::Ref<engine::ui::Text> itemCount;
  engine::Ref<engine::GameObject> radient;
  engine::Ref<engine::GameObject> claimMark;
  engine::Tween tween;

  /// Shows the reward and the marks; a glowing slot's glow turns at 10 degrees a second.
  void Setup(std::shared_ptr<engine::Sprite> sprite, int count, bool glow, bool mark);

  void OnDisable() override;
};

}  // namespace Kelvora::UI
