#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Image.h"

namespace Kelvora::UI {

/// A bar whose filled image shows a value from 0 to 1.
class FillBar : public engine::Component {
  KV_COMPONENT(FillBar)
 public:
  engine::Ref<engine::ui::Image> fill;

  /// Values outside 0 to 1 show an empty or a full bar.
  void SetValue(float value);
};

}  // namespace Kelvora::UI
