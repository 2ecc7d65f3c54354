#pragma once
#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Root of a UI tree; widgets below it are laid out in canvas units. A root canvas (no canvas
/// above it) covers the screen (Device::screenWidth x screenHeight pixels): its rect is the screen
/// size divided by `scaleFactor`, so one canvas unit is `scaleFactor` pixels. A canvas below
/// another is an ordinary rect of its parent.
class Canvas : public Component {
  KV_COMPONENT(Canvas)
 public:
  float scaleFactor = 1;
  /// Among root canvases, a higher order draws on top and gets the pointer first; equal orders
  /// go by creation.
  int sortingOrder = 0;

  /// No enabled canvas on any ancestor.
  bool isRootCanvas() const;
  /// The root canvas this one belongs to (itself when it is one).
  Canvas* rootCanvas();
  /// Sizes a root canvas's rect to the screen; layout queries do this first.
  void SyncToScreen();

  void OnEnable() override;
};

}  // namespace engine::ui
