/*
 * Renders frames into memory without a window and reads them back as RGBA pixels. The surface, the
 * software renderer on it and the Renderer are built in that order, each on the one before; a
 * failed step leaves renderer_ null, and Draw and Screenshot then do nothing.
 */
#include "app/render/Offscreen.h"

#include "engine/base/Log.h"
#include "engine/platform/Images.h"

namespace kelvora::app::render {

engine::Texture ReadPixels(SDL_Renderer* renderer) {
  engine::Texture t;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return t;
  t.width = w;
  t.height = h;
  // Widened first, so that the product is not computed in int.
  t.rgba.resize(static_cast<size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, t.rgba.data(), w * 4) != 0) {
    engine::Log::Error(std::string("the frame could not be read back: ") + SDL_GetError());
    return engine::Texture{};
  }
  // Nothing shows through a screenshot.
  for (size_t i = 3; i < t.rgba.size(); i += 4) t.rgba[i] = 255;
  return t;
}

Offscreen::Offscreen(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    engine::Log::Error(std::string("no offscreen surface: ") + SDL_GetError());
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    engine::Log::Error(std::string("no software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_);
}

Offscreen::~Offscreen() {
  // Reverse of construction: the Renderer still has textures of sdl_ to free, and sdl_ draws into
  // surface_.
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

void Offscreen::Draw() {
  if (!renderer_) return;
  renderer_->DrawFrame();
  // SDL may batch draw calls; this pushes them into the surface.
  SDL_RenderFlush(sdl_);
}

engine::Texture Offscreen::Capture() const { return sdl_ ? ReadPixels(sdl_) : engine::Texture{}; }

bool Offscreen::Screenshot(const std::filesystem::path& file) {
  if (!renderer_) return false;
  Draw();
  const engine::Texture t = Capture();
  // Zero width is how ReadPixels reports failure.
  return t.width > 0 && engine::Images::WritePng(t, file);
}

}  // namespace kelvora::app::render
