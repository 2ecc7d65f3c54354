#pragma once
#include "engine/reflect/Describe.h"

/// Opens the level scene saved under "level" (scene-per-level progression), or the one drawn
/// under "THISLEVEL" once every level scene has been reached.
class levelloder : public engine::Component {
  KV_COMPONENT(levelloder)
 public:
  void OnStart() override;
};
