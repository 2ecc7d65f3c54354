#pragma once
#include <glm/glm.hpp>

#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Root of a UI tree; widgets below it are laid out in canvas units. A root canvas (no canvas
/// above it) covers the screen (Device::screenWidth x screenHeight pixels): its rect is the screen
/// size divided by `scaleFactor`, so one canvas unit is `scaleFactor` pixels. A canvas below
/// another is an ordinary rect of its parent. A root canvas with a `referenceResolution` sets
/// its own `scaleFactor` so that a rect of that size fits the screen: a layout made for 540x960
/// fills a 1080x1920 screen alike, and stays whole on a screen of another shape.
class Canvas : public Component {
  KV_COMPONENT(Canvas)
 public:
  float scaleFactor = 1;
  glm::vec2 referenceResolution{0.f};  // canvas units; none (0) keeps scaleFactor as set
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
