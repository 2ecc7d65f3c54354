#pragma once
#include "engine/reflect/ActionList.h"
#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Runs its click listeners when the pointer presses and releases on it (engine/ui/Pointer.h).
/// Listeners: entries bound in content plus callables added by code (onClick.Add(fn)).
class Button : public Component {
  KV_COMPONENT(Button)
 public:
  bool interactable = true;
  ActionList onClick;

  /// Takes clicks now: enabled, active, interactable, and every canvas group above allows it.
  bool IsInteractable() const;
  /// A click: runs the listeners when IsInteractable(); returns whether it did.
  bool Click();

 private:
  void ClickOp() { Click(); }
  friend void DescribeButton(TypeBuilder<Button>& type);
};

}  // namespace engine::ui
