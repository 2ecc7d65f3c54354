#pragma once
#include <SDL.h>

#include <string>

#include <glm/glm.hpp>

namespace kelvora::app::frontend {

/// The game's window and its SDL renderer (accelerated when there is a GPU, else software).
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Starts SDL video; false when there is no display to show a window on (SDL fails, or only
  /// its invisible drivers, dummy and offscreen, are left). `why` says which.
  bool FindDisplay(std::string& why);
  /// Opens a resizable window (starting SDL video first if needed); false (logged) on failure.
  bool Open(const std::string& title, int width, int height);
  SDL_Window* sdl() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  /// Size in SDL window coordinates, and in pixels of the drawable.
  glm::ivec2 windowSize() const;
  glm::ivec2 pixelSize() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool startedVideo_ = false;
};

}  // namespace kelvora::app::frontend
