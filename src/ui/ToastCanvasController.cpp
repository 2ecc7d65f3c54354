#include "ui/ToastCanvasController.h"

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::UI {

KV_DESCRIBE(ToastCanvasController, "Kelvora.UI.ToastCanvasController", engine::Component) {
  type.Field("tweeningCanvas", &ToastCanvasController::tweeningCanvas);
  type.Field("toastText", &ToastCanvasController::toastText);
}

namespace {
constexpr float kShowSeconds = 2.f;
}

void ToastCanvasController::OnCreate() {
  Singleton::OnCreate();
  // Notices can come before the first frame: the canvas is needed from the start.
  if (!tweeningCanvas) tweeningCanvas = GetComponentInChildren<TweeningCanvas>(true);
  if (instance() == this) engine::KeepAcrossSceneLoads(gameObject());
}

void ToastCanvasController::OnEnable() {
  // A duplicate from the next scene goes at the end of its first frame and must not listen.
  if (instance() == this) Subscribe(Manager::GameEvent::ToastPoped, &ToastCanvasController::OnToastPoped);
}

void ToastCanvasController::OnStart() {
  if (auto* loc = Manager::KelvoManager::localizationManager(); loc && toastText) toastText->font = loc->font();
}

void ToastCanvasController::OnToastPoped(std::string text) {
  if (isToasting) return;
  isToasting = true;
  if (toastText) toastText->text = std::move(text);
  if (!tweeningCanvas) return;
  engine::Ref<ToastCanvasController> self = this;
  tweeningCanvas->Open([self] {
    if (self) self->Invoke([self] { if (self) self->HideToast(); }, kShowSeconds);
  });
}

void ToastCanvasController::HideToast() {
  if (!tweeningCanvas) return;
  engine::Ref<ToastCanvasController> self = this;
  tweeningCanvas->Close([self] {
    if (self) self->isToasting = false;
  });
}

}  // namespace Kelvora::UI
