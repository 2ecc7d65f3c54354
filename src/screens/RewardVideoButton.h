#pragma once
#include <string>

#include "engine/reflect/ActionList.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

/// Plays a rewarded video and, when it was watched to the end, fires the actions bound to it.
/// Without a video it hides, or gives its place to a replacement; every attempt is reported.
class RewardVideoButton : public engine::Component {
  KV_COMPONENT(RewardVideoButton)
 public:
  /// Hide the button when no video is ready.
  bool invisibleWhenNoValid = true;
  /// What is shown or hidden, normally the button itself.
  engine::Ref<engine::GameObject> target;
  /// Shown in the button's place when no video is ready; may be none.
  engine::Ref<engine::GameObject> objectWhenNoValid;
  /// The ad slot.
  int index = 0;
  /// This button's name in the analytics record.
  std::string flag;
  engine::ActionList onRewarded;

  /// Decided on every enable only: the display does not follow a video becoming ready.
  void OnEnable() override;
  void ButtonClicked();

 private:
  bool IsVideoReady() const;
  void OnVideoResult(bool rewarded);
  void RecordAttempt(bool success) const;
};

}  // namespace Kelvora::UI
