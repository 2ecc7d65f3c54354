#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// Decoded pixels: RGBA8, rows top to bottom.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  /// Drawn into by a camera in the front end rather than from `rgba` (a RenderTexture).
  bool renderTarget = false;
};

/// A rectangle of a texture drawn as one picture; rect in pixels, pivot normalised.
struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;  // none for a built-in plain sprite (drawn as its colour)
  glm::vec4 rect{0.f};               // x, y, width, height
  glm::vec2 pivot{0.5f};
};

}  // namespace engine
