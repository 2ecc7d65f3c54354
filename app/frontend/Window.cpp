/*
 * Holds the SDL window, its renderer and, if this object started it, the video subsystem.
 * FindDisplay and Open both start video only when it is not yet running and record that in
 * startedVideo_, so they work in either order. Failures return false, with the reason in `why` or
 * in the log.
 */
#include "app/frontend/Window.h"

#include <cstdlib>

#include "engine/base/Log.h"

namespace kelvora::app::frontend {

// Reverse order of creation: the renderer draws to the window, and both need video. Video that was
// already running before this object is left on.
Window::~Window() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::FindDisplay(std::string& why) {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as not set.
    return v && *v;
  };
  // Without either variable SDL would only probe (noisily) and settle on an invisible driver;
  // a driver named on purpose (kmsdrm on a console) is still tried.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return false;
    }
    // Noted before the driver is checked, so video is shut down by the destructor even if the
    // driver is turned down below.
    startedVideo_ = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL returns null when no driver is current, and a std::string must not be built from null.
  const std::string name = driver ? driver : "";
  if (name == "dummy" || name == "offscreen") {
    why = "only the invisible \"" + name + "\" video driver is available";
    return false;
  }
  return true;
}

bool Window::Open(const std::string& title, int width, int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      engine::Log::Error(std::string("no display for a window (") + SDL_GetError() +
                         "): run with a display, under xvfb-run, or use `kelvora run --headless`");
      return false;
    }
    startedVideo_ = true;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    engine::Log::Error(std::string("the window could not be opened: ") + SDL_GetError());
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // The software fallback is asked for without vsync, so presenting may not pace the frames there.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    engine::Log::Error(std::string("no renderer for the window: ") + SDL_GetError());
    return false;
  }
  return true;
}

glm::ivec2 Window::windowSize() const {
  glm::ivec2 s{0};
  if (window_) SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

// Asks the renderer, not the window, because on dense screens the output has more pixels than the
// window has units. Gives (0, 0) before a renderer exists.
glm::ivec2 Window::pixelSize() const {
  glm::ivec2 s{0};
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &s.x, &s.y);
  return s;
}

}  // namespace kelvora::app::frontend
