#include "widgets/RenderTextureConsumer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Kelvora::Utils {

namespace {
// Long enough for the layout of the frame that enabled or resized the image to settle.
constexpr float kSettleDelay = 0.01f;
}  // namespace

void DescribeRenderTextureConsumer(engine::TypeBuilder<RenderTextureConsumer>& type) {
  type.Field("m_OffscreenCam", &RenderTextureConsumer::m_OffscreenCam);
  type.Op("UpdateSize", &RenderTextureConsumer::UpdateSize);
  type.Op("SetCameraTexture", &RenderTextureConsumer::SetCameraTexture);
}

KV_DESCRIBE(RenderTextureConsumer, "Kelvora.Utils.RenderTextureConsumer", engine::Component) {
  DescribeRenderTextureConsumer(type);
}

void RenderTextureConsumer::OnEnable() { UpdateSize(); }

void RenderTextureConsumer::OnDisable() {
  // A texture still to come would otherwise arrive after the disable and switch the camera on.
  CancelInvoke("SetCameraTexture");
  if (s_CurrentRt) {
    s_CurrentRt->Release();
    s_CurrentRt.reset();
  }
  if (auto* cam = m_OffscreenCam.get()) cam->SetEnabled(false);
}

void RenderTextureConsumer::OnRectTransformDimensionsChange() {
  if (isActiveAndEnabled()) UpdateSize();
}

void RenderTextureConsumer::UpdateSize() {
  if (!m_Image) m_Image = GetComponent<engine::ui::RawImage>();
  if (!m_Rect) m_Rect = gameObject()->rectTransform();
  if (!m_Canvas) m_Canvas = GetComponentInParent<engine::ui::Canvas>();
  ReleaseTexture();
  Invoke("SetCameraTexture", kSettleDelay);
}

void RenderTextureConsumer::ReleaseTexture() {
  if (!s_CurrentRt) return;
  if (auto* cam = m_OffscreenCam.get(); cam && cam->targetTexture == s_CurrentRt) cam->targetTexture.reset();
  s_CurrentRt->Release();
  s_CurrentRt.reset();
}

void RenderTextureConsumer::SetCameraTexture() {
  engine::Camera* cam = m_OffscreenCam.get();
  engine::ui::RawImage* image = m_Image.get();
  if (!cam || !image) return;
  // Two resizes within the delay schedule two of these: the earlier texture goes first.
  ReleaseTexture();
  glm::vec2 size{0.f};
  if (auto* rect = m_Rect.get()) size = {rect->rect().width, rect->rect().height};
  float scale = 1.f;
  if (auto* canvas = m_Canvas.get()) scale = canvas->rootCanvas()->scaleFactor;
  const int width = static_cast<int>(size.x * scale);
  const int height = static_cast<int>(size.y * scale);
  if (width <= 0 || height <= 0) return;  // nothing to show yet; the next resize tries again
  auto rt = std::make_shared<engine::RenderTexture>(width, height, 16, engine::RenderTextureFormat::ARGB32);
  if (engine::QualitySettings::antiAliasing > 0) rt->antiAliasing = engine::QualitySettings::antiAliasing;
  rt->Create();
  cam->SetEnabled(true);
  cam->targetTexture = rt;
  image->texture = rt;
  s_CurrentRt = std::move(rt);
}

}  // namespace Kelvora::Utils
