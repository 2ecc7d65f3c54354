/*
 * Lists the fields that content can set on shapes, cameras and world texts, and sets up render
 * textures, whose creation here is only a flag.
 */
#include "engine/render/Camera.h"
#include "engine/render/Shape.h"
#include "engine/render/WorldText.h"

namespace engine {

KV_DESCRIBE(Shape, "engine.Shape", Component) {
  type.Field("kind", &Shape::kind);
  type.Field("color", &Shape::color);
  type.Field("size", &Shape::size);
}

// targetTexture is not described, so it is not read from content as a field.
KV_DESCRIBE(Camera, "engine.Camera", Component) {
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClipPlane", &Camera::nearClipPlane);
  type.Field("backgroundColor", &Camera::backgroundColor);
  type.Field("root", &Camera::root);
}

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat f) : depth(depthBits), format(f) {
  width = w;
  height = h;
  renderTarget = true;
}

bool RenderTexture::Create() {
  // A size of 0 x 64 gives false, and also clears the flag of a texture created earlier.
  created_ = width > 0 && height > 0;
  return created_;
}

KV_DESCRIBE(WorldText, "engine.WorldText", Component) {
  type.Field("text", &WorldText::text);
  type.Field("color", &WorldText::color);
  type.Field("size", &WorldText::size);
}

}  // namespace engine
