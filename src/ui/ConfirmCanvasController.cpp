#include "ui/ConfirmCanvasController.h"

#include "audio/AudioPlayer.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

KV_DESCRIBE(ConfirmCanvasController, "Kelvora.UI.ConfirmCanvasController", ScreenController) {
  type.Op("Confirm", &ConfirmCanvasController::Confirm);
  type.Op("Cancel", &ConfirmCanvasController::Cancel);
}

void ConfirmCanvasController::Setup(std::function<void(bool)> resultCallback) { callback = std::move(resultCallback); }

void ConfirmCanvasController::Confirm() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  DoConfirm();
}

void ConfirmCanvasController::DoConfirm() { Answer(true); }

void ConfirmCanvasController::Cancel() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(0.6f, 0.8f);
  DoCancel();
}

void ConfirmCanvasController::DoCancel() { Answer(false); }

void ConfirmCanvasController::Answer(bool result) {
  // Without a canvas there is no close to wait for: the dialog stays, unanswered.
  if (!tweeningCanvas) return;
  // The buttons take input while the exit animation plays: a second press must not answer again
  // (the creator would act twice on one question).
  if (answered_) return;
  answered_ = true;
  engine::Ref<ConfirmCanvasController> self = this;
  tweeningCanvas->Close([self, result] {
    if (!self) return;
    // Moved out first: the callback may open another dialog or destroy this one.
    auto answer = std::move(self->callback);
    if (answer) answer(result);
    if (self) self->CloseEnd();
  });
}

void ConfirmCanvasController::CloseEnd() { engine::Destroy(gameObject()); }

}  // namespace Kelvora::UI
