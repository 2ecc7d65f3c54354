/*
 * Gives a screen its life cycle: start finds and opens the canvas, Close plays its exit once, and
 * Dismiss tells the parents and destroys the object.
 */
#include "ui/ScreenController.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace Kelvora::UI {

KV_DESCRIBE(ScreenController, "Kelvora.UI.ScreenController", engine::Component) {
  type.Field("tweeningCanvas", &ScreenController::tweeningCanvas);
  type.Field("openOnStart", &ScreenController::openOnStart);
  type.Op("Close", &ScreenController::Close);
}

void ScreenController::RaiseCloseButton(engine::Transform* screen) {
  if (engine::Transform* close = screen ? screen->Find("Content/Animating/Close") : nullptr) close->SetAsLastSibling();
}

void ScreenController::OnCreate() {
  RaiseCloseButton(transform());
  if (engine::Transform* close = transform()->Find("Content/Animating/Close"))
    if (auto* button = close->gameObject()->GetComponent<engine::ui::Button>()) {
      // The listener tests a Ref, as the controller may be gone when the button is pressed. Close
      // is virtual, so a derived screen's own version runs.
      engine::Ref<ScreenController> self = this;
      button->onClick.Add([self] {
        if (self) self->Close();
      });
    }
}

void ScreenController::OnStart() {
  if (!tweeningCanvas) tweeningCanvas = GetComponentInChildren<TweeningCanvas>();
  if (openOnStart && tweeningCanvas) tweeningCanvas->Open();
}

void ScreenController::Close() {
  if (closing_) return;
  closing_ = true;
  // No canvas means no exit to wait for, so the screen goes at once.
  if (!tweeningCanvas) return Dismiss();
  engine::Ref<ScreenController> self = this;
  tweeningCanvas->Close([self] {
    if (self) self->Dismiss();
  });
}

void ScreenController::Dismiss() {
  // Sent before Destroy, so that receivers can still test the controller's class.
  SendMessageUpwards("ScreenDismissed", static_cast<engine::Object*>(this));
  engine::Destroy(gameObject());
}

}  // namespace Kelvora::UI
