#pragma once
#include <cstdint>

#include "engine/reflect/Codec.h"

namespace engine {

/// Easing curves over normalised time: each maps t in [0, 1] to progress, 0 at t = 0 and exactly
/// 1 at t = 1 (back and elastic overshoot in between). Content names them ("OutBack") or uses
/// the numbers.
enum class Ease : int32_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

/// Overshoot of the back curves.
inline constexpr float kBackOvershoot = 1.70158f;

/// Progress of `ease` at `t`; t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);

template <>
struct EnumNames<Ease> {
  static constexpr const char* const list[] = {
      "Linear",
      "InQuad", "OutQuad", "InOutQuad",
      "InCubic", "OutCubic", "InOutCubic",
      "InQuart", "OutQuart", "InOutQuart",
      "InQuint", "OutQuint", "InOutQuint",
      "InSine", "OutSine", "InOutSine",
      "InExpo", "OutExpo", "InOutExpo",
      "InCirc", "OutCirc", "InOutCirc",
      "InBack", "OutBack", "InOutBack",
      "InElastic", "OutElastic", "InOutElastic",
      "InBounce", "OutBounce", "InOutBounce",
      nullptr};
  static constexpr const char* const* names = list;
};

}  // namespace engine
