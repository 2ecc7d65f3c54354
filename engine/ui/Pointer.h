#pragma once
// Pointer dispatch: a press and a release at the same screen point click the topmost button
// under it. The pointer finds the topmost element that catches it (an image, raw image or text
// with raycastTarget, or a button or slider) among those whose canvas groups block raycasts;
// the first enabled button or slider on that object or above it handles the press. A button
// under a group that does not block is passed through; one under a non-interactable group (or
// not interactable itself) swallows the click without running it. These calls reach the UI alone
// and at once; presses fed for a frame, which the game may see too, go through PointerRoute.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace engine::ui {

/// The topmost object under `screenPoint` that catches the pointer, or null.
GameObject* Raycast(glm::vec2 screenPoint);

void PointerDown(glm::vec2 screenPoint);
/// Drags a pressed slider.
void PointerMove(glm::vec2 screenPoint);
/// The button clicked by this release, if any.
Button* PointerUp(glm::vec2 screenPoint);
/// A press and a release at one point; the button clicked, if any.
Button* Tap(glm::vec2 screenPoint);

/// Taps the centre of `button` as a player would; true when that button's click ran (false when
/// something above it took the tap, or it is hidden, inactive or not interactable).
bool ClickButton(Button* button);
/// The same for the button on the object found by name, or by a path of names from a root or
/// from any active object ("WinCanvas/Content/Next").
bool ClickButton(std::string_view path);

/// The button or slider that a press at `screenPoint` would reach now, or null. A press that
/// finds one belongs to the UI (see PointerRoute), even when it is not interactable.
Component* HandlerAt(glm::vec2 screenPoint);

}  // namespace engine::ui
