#pragma once
#include "engine/base/Event.h"
#include "engine/reflect/ActionList.h"
#include "engine/reflect/Describe.h"

namespace engine::ui {

/// A value between minValue and maxValue, set by code or by pressing and dragging along its
/// rect (left = min). Every change raises `valueChanged` with the new value, then runs
/// `onValueChanged` (content entries, constant arguments). The fill rect's anchors, when set,
/// span the value so that the front end draws the bar as it draws any rect.
class Slider : public Component {
  KV_COMPONENT(Slider)
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  ActionList onValueChanged;
  Event<float> valueChanged;

  float value() const { return value_; }
  /// Clamps (and rounds, for whole numbers); notifies when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  bool IsInteractable() const;

  void OnEnable() override { UpdateVisuals(); }

 private:
  float Clamp(float v) const;
  void UpdateVisuals();
  void LoadValue(const float& v) { SetValueWithoutNotify(v); }
  void SetValueOp(float v) { SetValue(v); }
  float value_ = 0;
  friend void DescribeSlider(TypeBuilder<Slider>& type);
};

}  // namespace engine::ui
