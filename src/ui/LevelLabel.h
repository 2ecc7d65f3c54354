#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"

namespace Kelvora::UI {

/// Sets `label` to the current level's name in the player's language ("Level 2-3" with the
/// category switch on, else "Level 3") and its font to the language's; leaves it as authored
/// without the central manager or the localization manager. The screens' level labels use it.
void FillLevelLabel(engine::ui::Text& label);

/// A text label on its own object that shows the current level when it starts.
class LevelLabel : public engine::Component {
  KV_COMPONENT(LevelLabel)
 public:
  void OnStart() override;
};

}  // namespace Kelvora::UI
