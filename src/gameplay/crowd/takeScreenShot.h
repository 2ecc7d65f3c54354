#pragma once
#include "engine/reflect/Describe.h"

/// A developer's screenshot key: once enabled again after it starts, the G key captures the
/// screen at `width` x `height` to "ScreenShot-<w>X<h>-<n>.png" in the persistent data folder.
class takeScreenShot : public engine::Component {
  KV_COMPONENT(takeScreenShot)
 public:
  int width = 1080;
  int height = 1920;

  void screenshot();

  void OnStart() override;
  void OnUpdate() override;
};
