#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"

/// Shows "Level " and the saved level number of the scene-per-level progression.
class levelnum : public engine::Component {
  KV_COMPONENT(levelnum)
 public:
  /// The label on the same object, found when the component starts.
  engine::Ref<engine::ui::Text> levelnum1;

  void OnStart() override;
};
