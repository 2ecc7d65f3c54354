#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::Spread {

/// Any button that opens the full-screen promotion view.
class SpreadButton : public engine::Component {
  KV_COMPONENT(SpreadButton)
 public:
  void View();
  /// Hooks View to the first button in its object or children.
  void OnStart() override;
};

/// The button sound of every promotion tap (pitch 1), when there is an audio player.
void PlayTapSound();

}  // namespace Kelvora::Spread
