#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Image.h"

namespace Kelvora::Shop::UI {

/// Lights its image while something in the shop deserves a look; read when enabled.
class NotableMark : public engine::Component {
  KV_COMPONENT(NotableMark)
 public:
  /// The image on this object, taken when it is made.
  engine::Ref<engine::ui::Image> mark;

  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace Kelvora::Shop::UI
