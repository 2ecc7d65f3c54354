/*
 * Turns each shortcut into a tween setup that names a target object, what to drive and the end
 * values, and hands it to the current TweenManager. FieldN serves the properties stored as
 * consecutive floats, while RotateZ builds its own setup because the angle has to be derived from
 * a quaternion. Start values are read when the tween begins, not here.
 */
#include "engine/tween/Shortcuts.h"

#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine::tweens {

namespace {

// Returns an empty handle when there is no manager. A null target passes through to Start, which
// logs an error and also returns an empty handle, so callers need only avoid forming a field
// address from null. The end values are copied, so they may be locals; n is at most 4.
Tween FieldN(Object* target, float* field, int n, const float* end, float duration) {
  auto* m = TweenManager::Current();
  if (!m) return {};
  TweenManager::Setup s;
  s.target = target;
  s.field = field;
  s.components = n;
  for (int i = 0; i < n; ++i) s.end[i] = end[i];
  s.duration = duration;
  return m->Start(std::move(s));
}

}  // namespace

Tween Alpha(ui::CanvasGroup* group, float end, float duration) {
  return FieldN(group, group ? &group->alpha : nullptr, 1, &end, duration);
}

Tween Alpha(ui::Image* image, float end, float duration) {
  return FieldN(image, image ? &image->color.a : nullptr, 1, &end, duration);
}

Tween Colour(ui::Image* image, Color end, float duration) {
  // The tween writes four floats from color.r onwards, so Color must hold nothing besides its
  // channels.
  static_assert(sizeof(Color) == 4 * sizeof(float));
  const float e[4] = {end.r, end.g, end.b, end.a};
  return FieldN(image, image ? &image->color.r : nullptr, 4, e, duration);
}

Tween Scale(Transform* transform, float end, float duration) {
  return Scale(transform, glm::vec3(end), duration);
}

Tween Scale(Transform* transform, glm::vec3 end, float duration) {
  const float e[3] = {end.x, end.y, end.z};
  return FieldN(transform, transform ? &transform->localScale.x : nullptr, 3, e, duration);
}

Tween Move(Transform* transform, glm::vec3 end, float duration) {
  const float e[3] = {end.x, end.y, end.z};
  return FieldN(transform, transform ? &transform->localPosition.x : nullptr, 3, e, duration);
}

Tween RotateZ(Transform* transform, float degrees, float duration, RotateMode mode) {
  auto* m = TweenManager::Current();
  if (!m) return {};
  TweenManager::Setup s;
  s.target = transform;
  s.kind = TweenManager::Kind::RotateZ;
  // The manager casts this back to a Transform, so it must be the object itself, not a float. With
  // Shortest, going from 350 to 10 degrees becomes 350 to 370.
  s.field = transform;
  s.end[0] = degrees;
  s.duration = duration;
  s.rotate = mode;
  return m->Start(std::move(s));
}

Tween Anchor(RectTransform* rect, glm::vec2 end, float duration) {
  const float e[2] = {end.x, end.y};
  return FieldN(rect, rect ? &rect->anchoredPosition.x : nullptr, 2, e, duration);
}

Tween AnchorX(RectTransform* rect, float end, float duration) {
  // Writes x alone, so it can run beside AnchorY on the same rect without either overwriting the
  // other.
  return FieldN(rect, rect ? &rect->anchoredPosition.x : nullptr, 1, &end, duration);
}

Tween AnchorY(RectTransform* rect, float end, float duration) {
  return FieldN(rect, rect ? &rect->anchoredPosition.y : nullptr, 1, &end, duration);
}

}  // namespace engine::tweens
