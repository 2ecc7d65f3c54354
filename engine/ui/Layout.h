#pragma once
// Where UI objects are on the screen, for the front end that draws them and the pointer that
// finds them. Screen points are pixels with the origin at the bottom-left and y upwards, as
// engine::Input reports the pointer; the screen is Device::screenWidth() x screenHeight().
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

/// A UI object as it stands on the screen this moment.
struct Element {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  /// Its rectangle in its own space (RectTransform::rect()).
  Rect local;
  /// Its own space to screen pixels (an affine 2-D map: scale, rotation about z, offset).
  glm::mat3 toScreen{1.f};
  /// The bounds of its rectangle on the screen.
  Rect screen;
  /// The combined canvas groups above it.
  GroupState groups;
  /// A screen point inside its (possibly rotated) rectangle.
  bool Contains(glm::vec2 screenPoint) const;
  /// The centre of its rectangle on the screen.
  glm::vec2 center() const;
};

/// The topmost enabled canvas on `object` or above it, or null when it is not UI.
Canvas* RootCanvasOf(const GameObject* object);
/// `rt` on the screen; none when it is not laid out under a root canvas.
std::optional<Element> Locate(const RectTransform* rt);
/// The bounds of `rt` on the screen; none when it is not under a root canvas.
std::optional<Rect> ScreenRect(const RectTransform* rt);
/// Every rect object active in the hierarchy under an active root canvas, back to front: root
/// canvases by sortingOrder (equal ones in creation order), each parent before its children,
/// siblings in order. `out` is cleared first.
void CollectElements(std::vector<Element>& out);

}  // namespace engine::ui
