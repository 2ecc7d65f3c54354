#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::UI {

/// A menu button that asks the central manager for the daily reward screen.
class DailyRewardButton : public engine::Component {
  KV_COMPONENT(DailyRewardButton)
 public:
  void ShowDailyReward();
};

}  // namespace Kelvora::UI
