/*
 * Keeps a slider's value in its range and its fill and handle in step with it. Loading and
 * SetValueWithoutNotify change the value silently; drags and the SetValue action go through
 * SetValue, which notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void DescribeSlider(TypeBuilder<Slider>& type) {
  type.Field("minValue", &Slider::minValue);
  type.Field("maxValue", &Slider::maxValue);
  type.Field("wholeNumbers", &Slider::wholeNumbers);
  type.Field("interactable", &Slider::interactable);
  type.Field("fillRect", &Slider::fillRect);
  type.Field("handleRect", &Slider::handleRect);
  // After the range, so that the value is clamped to the range as loaded.
  type.Property("value", &Slider::value, &Slider::LoadValue);
  type.Field("onValueChanged", &Slider::onValueChanged);
  type.Op("SetValue", &Slider::SetValueOp);
}

KV_DESCRIBE(Slider, "engine.UI.Slider", Component) { DescribeSlider(type); }

float Slider::Clamp(float v) const {
  // A range may run backwards, but std::clamp needs its bounds in order.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float next = Clamp(v);
  // Compared after clamping: setting 12 on a 0 to 10 slider already at 10 raises nothing.
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  valueChanged.Invoke(value_);
  onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Works for a reversed range too: min 10, max 0 and value 7.5 give -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

bool Slider::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CombinedGroups(gameObject()).interactable;
}

// At 0.25 the fill spans the left quarter and both handle anchors sit at x = 0.25.
void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (auto* fill = fillRect.get()) {
    fill->anchorMin = glm::vec2(0.f);
    fill->anchorMax = glm::vec2(t, 1.f);
  }
  if (auto* handle = handleRect.get()) {
    handle->anchorMin = glm::vec2(t, 0.f);
    handle->anchorMax = glm::vec2(t, 1.f);
  }
}

}  // namespace engine::ui
