#pragma once
#include "core/GameSettings.h"
#include "engine/scene/Component.h"

namespace Kelvora::Manager {

/// Shows its object when a feature is on and hides it otherwise, once, when first active.
/// Without the central manager the object stays as the scene left it.
class GameSwitcher : public engine::Component {
  KV_COMPONENT(GameSwitcher)
 public:
  SwitcherType type = SwitcherType::CATEGORY;
  void OnStart() override;
};

}  // namespace Kelvora::Manager
