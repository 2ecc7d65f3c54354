#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>

#include "app/render/Renderer.h"
#include "engine/base/Texture.h"

namespace kelvora::app::render {

/// What an SDL renderer shows now, as RGBA pixels (rows top to bottom).
engine::Texture ReadPixels(SDL_Renderer* renderer);

/// A software renderer drawing into a memory surface: headless screenshots and the benchmark.
/// Needs no SDL video driver.
class Offscreen {
 public:
  Offscreen(int width, int height);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  Renderer& renderer() { return *renderer_; }
  /// Draws one frame of the current runtime.
  void Draw();
  engine::Texture Capture() const;
  /// Draws a frame and writes it as a PNG; false (logged) when it cannot.
  bool Screenshot(const std::filesystem::path& file);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace kelvora::app::render
