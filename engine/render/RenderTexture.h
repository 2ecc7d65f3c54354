#pragma once
#include "engine/base/Texture.h"

namespace engine {

enum class RenderTextureFormat : int32_t { ARGB32 };

/// A picture a camera draws into. The front end holds the drawing surface while the texture is
/// created; `rgba` stays empty (the pixels live on the front end's side).
struct RenderTexture : Texture {
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth = 0;  // bits of the depth buffer
  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  /// Samples per pixel; 1 is none.
  int antiAliasing = 1;

  /// Makes the surface exist (done anyway on first use); false for an empty size.
  bool Create();
  /// Frees the surface; the front end stops drawing it until it is created again.
  void Release() { created_ = false; }
  bool IsCreated() const { return created_; }

 private:
  bool created_ = false;
};

/// Project-wide rendering quality.
struct QualitySettings {
  /// Samples per pixel for anti-aliasing; 0 is off.
  static inline int antiAliasing = 0;
};

}  // namespace engine
