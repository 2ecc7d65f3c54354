#pragma once
#include <memory>

#include "engine/base/Color.h"
#include "engine/render/RenderTexture.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace engine {

/// An off-screen camera: while enabled and given a target texture, the front end draws what it
/// sees from its object's position and rotation (looking along local +z) into that texture.
/// The screen itself is drawn by the front end's own game camera, so a camera without a target
/// draws nothing.
class Camera : public Component {
  KV_COMPONENT(Camera)
 public:
  /// Vertical, in degrees.
  float fieldOfView = 50.f;
  float nearClipPlane = 0.1f;
  /// What the texture is cleared to before the view is drawn.
  Color backgroundColor{0.f, 0.f, 0.f, 0.f};
  /// When set, only this object and its descendants are seen, and the game camera leaves them
  /// out: a preview set apart from the level.
  Ref<GameObject> root;
  std::shared_ptr<RenderTexture> targetTexture;
};

}  // namespace engine
