#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"

namespace Kelvora::UI {

/// One level of the level list: its number when it can be chosen (with the current level
/// marked), else the lock. A press sends "SelectLevel" with its index up the hierarchy.
class LevelButtonController : public engine::Component {
  KV_COMPONENT(LevelButtonController)
 public:
  engine::Ref<engine::GameObject> currentLevelBg;
  engine::Ref<engine::GameObject> lockObject;
  engine::Ref<engine::ui::Text> levelNameText;

  void OnStart() override;
  /// Called right after the button is made, before it starts.
  virtual void Setup(int index, int value, bool active);

  int index() const { return index_; }
  int value() const { return value_; }
  bool active() const { return active_; }

 private:
  void OnButtonClick();
  int index_ = 0;
  int value_ = 0;  // the saved result, kept but not shown
  bool active_ = false;
};

}  // namespace Kelvora::UI
