/*
 * Finds the outermost enabled canvas above an object and fits that root's rect to the screen.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/platform/Device.h"

namespace engine::ui {

KV_DESCRIBE(Canvas, "engine.UI.Canvas", Component) {
  type.Field("scaleFactor", &Canvas::scaleFactor);
  type.Field("sortingOrder", &Canvas::sortingOrder);
  type.Field("referenceResolution", &Canvas::referenceResolution);
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  // The walk goes on after a hit, so the outermost enabled canvas wins, not the nearest.
  Canvas* root = this;
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

void Canvas::SyncToScreen() {
  auto* rt = gameObject()->rectTransform();
  if (!rt || !isRootCanvas()) return;
  const glm::vec2 screen(static_cast<float>(std::max(Device::screenWidth(), 0)), static_cast<float>(std::max(Device::screenHeight(), 0)));
  // The smaller ratio keeps the whole reference rect visible: 540x960 on a 1080x1200 screen gives
  // min(2, 1.25) = 1.25, so the rect becomes 864x960 units. If any size is zero, scaleFactor stays
  // as set.
  if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0)
    scaleFactor = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Keeps the division below valid when scaleFactor is zero or negative.
  const float scale = scaleFactor > 0 ? scaleFactor : 1.f;
  // The rect is driven, as the screen decides it: a rect parent would only move it.
  rt->anchorMin = rt->anchorMax = glm::vec2(0.f);
  rt->anchoredPosition = glm::vec2(0.f);
  rt->SetSizeDelta(screen / scale);
}

void Canvas::OnEnable() { SyncToScreen(); }

}  // namespace engine::ui
