#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

/// Shows its target only while a rewarded video can be shown; decided on every enable.
class ActiveWhenVideoAvailable : public engine::Component {
  KV_COMPONENT(ActiveWhenVideoAvailable)
 public:
  engine::Ref<engine::GameObject> target;
  /// The ad slot asked about.
  int index = 0;

  void OnEnable() override;
};

}  // namespace Kelvora::UI
