#pragma once
// Tweens of the common properties, each bound to the component it drives.
#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace engine {
class Transform;
class RectTransform;
namespace ui {
class CanvasGroup;
class Image;
}  // namespace ui
}  // namespace engine

namespace engine::tweens {

/// A canvas group's alpha.
Tween Alpha(ui::CanvasGroup* group, float end, float duration);
/// An image's colour alpha.
Tween Alpha(ui::Image* image, float end, float duration);
/// An image's whole colour.
Tween Colour(ui::Image* image, Color end, float duration);
/// Local scale, the same on all three axes.
Tween Scale(Transform* transform, float end, float duration);
/// Local scale per axis.
Tween Scale(Transform* transform, glm::vec3 end, float duration);
/// Local position.
Tween Move(Transform* transform, glm::vec3 end, float duration);
/// Local rotation about z, in degrees, from the angle it reads when it starts (0 to 360).
Tween RotateZ(Transform* transform, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
/// A rect's anchored position (x, y), x alone, or y alone.
Tween Anchor(RectTransform* rect, glm::vec2 end, float duration);
Tween AnchorX(RectTransform* rect, float end, float duration);
Tween AnchorY(RectTransform* rect, float end, float duration);

}  // namespace engine::tweens
