#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

/// A marker beside the lane that turns round and round.
class Beacon : public engine::Component {
  KV_COMPONENT(Beacon)
 public:
  float degreesPerSecond = 90;
  void OnUpdate() override;
};
