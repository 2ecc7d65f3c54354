#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

class Runtime;

/// Pointer and keyboard state as game code sees it during one frame.
///
/// Feeders report events between frames with the Pointer* and Key* calls (the primary pointer
/// comes through engine::ui::PointerRoute, which keeps presses the UI takes from the game). The events wait in a queue until the Deliver stage (step 1) of the
/// next frame, which first clears the previous frame's "this frame" flags and then applies them:
/// so a down, up or key press is seen for exactly one frame, the one after it was fed, whatever
/// the order of feeding and reading within a frame.
class Input {
 public:
  // Reading. Button 0 is the primary pointer (left mouse button or the first touch).
  /// The button went down this frame.
  static bool GetMouseButtonDown(int button);
  /// The button is held this frame (true in the frame in which it went down).
  static bool GetMouseButton(int button);
  /// The button was released this frame.
  static bool GetMouseButtonUp(int button);
  /// Pointer position in screen pixels, origin bottom-left.
  static glm::vec2 mousePosition();
  /// "Mouse X": the pointer's horizontal movement this frame in pixels times 0.1 (rightwards is
  /// positive); "Mouse Y" the same upwards. A press landing away from the last position (a new
  /// touch) is a jump, not movement. Any other name reads 0.
  static float GetAxis(std::string_view name);
  /// Keys by lower-case name: "a".."z", "0".."9", "space", "escape", "return", "left", ...
  static bool GetKeyDown(std::string_view key);
  static bool GetKey(std::string_view key);
  static bool GetKeyUp(std::string_view key);

  // Feeding: applied at the start of the next frame, in the order given.
  static void PointerDown(glm::vec2 position, int button = 0);
  static void PointerMove(glm::vec2 position);
  static void PointerUp(glm::vec2 position, int button = 0);
  static void KeyDown(std::string_view key);
  static void KeyUp(std::string_view key);

  /// Clears all state and hooks the queue into `runtime`'s Deliver stage. Every test World does
  /// this when it is made; feeding does it for the current runtime if nobody has.
  static void Attach(Runtime& runtime);
  /// Applies the queued events now (what the Deliver stage does).
  static void BeginFrame();
};

}  // namespace engine
