#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::UI {

/// A menu button that asks the central manager for the spin wheel.
class SpinWheelButton : public engine::Component {
  KV_COMPONENT(SpinWheelButton)
 public:
  void ShowSpinWheel();
};

}  // namespace Kelvora::UI
