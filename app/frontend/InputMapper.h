#pragma once
// SDL events to the game's input: the left mouse button and the first finger drive the primary
// pointer (through engine::ui::PointerRoute), other mouse buttons go to engine::Input directly, keys by
// their lower-case names; Escape or closing the window asks to quit.
#include <SDL.h>

#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace kelvora::app::frontend {

/// The engine's name for a key ("a", "7", "space", "escape", "left", "f1"), empty for keys it has none for.
std::string KeyName(SDL_Keycode key);

class InputMapper {
 public:
  /// The window's size in SDL coordinates and its drawable size in pixels (larger on dense screens).
  void SetSizes(glm::ivec2 window, glm::ivec2 pixels);
  void Handle(const SDL_Event& event);
  bool quitRequested() const { return quit_; }
  /// An SDL window position as an engine screen point (pixels, origin bottom-left).
  glm::vec2 ToEngine(float x, float y) const;

 private:
  glm::vec2 window_{540.f, 960.f};
  glm::vec2 pixels_{540.f, 960.f};
  std::optional<SDL_FingerID> finger_;
  bool quit_ = false;
};

}  // namespace kelvora::app::frontend
