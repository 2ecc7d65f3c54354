#pragma once
// The one way the primary pointer enters a runtime, for the window, the tests and the automatic
// player alike: an interactable UI element under a press takes it (and the rest of that press),
// and the game does not see it through engine::Input; any other press reaches the game. The side
// is chosen when the press is fed, on the screen as it stands then (what the player saw); either
// side sees it in the next frame's Deliver step.
#include <glm/glm.hpp>

namespace engine {
class Runtime;
class Component;
}  // namespace engine

namespace engine::ui {

class PointerRoute {
 public:
  /// Attaches engine::Input to `runtime` and hooks the UI's side into its Deliver step. Every test
  /// World does this; the front end does it once for its runtime. Feeding attaches the current
  /// runtime if nobody has.
  static void Attach(Runtime& runtime);

  // Screen points: pixels, origin bottom-left.
  static void Down(glm::vec2 point);
  static void Move(glm::vec2 point);
  static void Up(glm::vec2 point);
  /// A press and a release at one point.
  static void Tap(glm::vec2 point);

  /// While blocked (a full-screen video is up) presses go nowhere; a press under way is released.
  static void SetBlocked(bool blocked);
  static bool blocked();
  /// The pointer is down, on whichever side.
  static bool held();
};

}  // namespace engine::ui
