#pragma once
#include <memory>

#include "engine/reflect/Describe.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace Kelvora::Utils {

/// Shows what an off-screen camera sees in the raw image on its object, at the image's size in
/// pixels; the texture is made again when the rect is resized.
class RenderTextureConsumer : public engine::Component {
  KV_COMPONENT(RenderTextureConsumer)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

  /// Drops the texture in use and makes one of the current size a moment later, once the layout
  /// has settled.
  void UpdateSize();
  void SetCameraTexture();

  const std::shared_ptr<engine::RenderTexture>& texture() const { return s_CurrentRt; }
  engine::Camera* camera() const { return m_OffscreenCam.get(); }
  void SetCamera(engine::Camera* camera) { m_OffscreenCam = camera; }

 protected:
  engine::Ref<engine::Camera> m_OffscreenCam;

 private:
  void ReleaseTexture();
  friend void DescribeRenderTextureConsumer(engine::TypeBuilder<RenderTextureConsumer>& type);

  std::shared_ptr<engine::RenderTexture> s_CurrentRt;
  engine::Ref<engine::ui::RawImage> m_Image;
  engine::Ref<engine::RectTransform> m_Rect;
  engine::Ref<engine::ui::Canvas> m_Canvas;
};

}  // namespace Kelvora::Utils
