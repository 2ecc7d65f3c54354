/*
 * Exposes a button's fields and click operation by name, and runs its listeners only after
 * checking the groups above it afresh.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void DescribeButton(TypeBuilder<Button>& type) {
  type.Field("interactable", &Button::interactable);
  type.Field("onClick", &Button::onClick);
  // ClickOp drops the bool that Click returns.
  type.Op("Click", &Button::ClickOp);
}

KV_DESCRIBE(Button, "engine.UI.Button", Component) { DescribeButton(type); }

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CombinedGroups(gameObject()).interactable;
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace engine::ui
