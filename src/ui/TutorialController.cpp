/*
 * Pages through a list of objects by hiding one and showing another. The two button handlers check
 * the ends of the list and pass a target index to ShowStep, which plays a sound, swaps the pages
 * and stores the index. Finishing takes no part in paging: it runs the base class's Confirm and
 * then sends a message upwards.
 */
#include "ui/TutorialController.h"

#include "audio/AudioPlayer.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

KV_DESCRIBE(TutorialController, "Kelvora.UI.TutorialController", ConfirmCanvasController) {
  type.Field("steps", &TutorialController::steps);
  type.Op("PrevStep", &TutorialController::PrevStep);
  type.Op("NextStep", &TutorialController::NextStep);
  type.Op("ComplateTutorial", &TutorialController::ComplateTutorial);
}

void TutorialController::OnStart() {
  ConfirmCanvasController::OnStart();
  currentIndex = 0;
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i]) steps[i]->SetActive(i == 0);
}

void TutorialController::ShowStep(int index) {
  // currentIndex is a public field: a page outside the list is left alone rather than read.
  const auto page = [this](int i) -> engine::GameObject* {
    return i >= 0 && i < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(i)].get() : nullptr;
  };
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  if (auto* current = page(currentIndex)) current->SetActive(false);
  currentIndex = index;
  if (auto* next = page(currentIndex)) next->SetActive(true);
}

void TutorialController::NextStep() {
  // The cast to int comes before the subtraction, so an empty list gives -1 and returns here
  // instead of wrapping round to a huge unsigned number.
  if (currentIndex >= static_cast<int>(steps.size()) - 1) return;
  ShowStep(currentIndex + 1);
}

void TutorialController::PrevStep() {
  if (currentIndex <= 0) return;
  ShowStep(currentIndex - 1);
}

void TutorialController::ComplateTutorial() {
  Confirm();
  SendMessageUpwards("ScreenDismissed", static_cast<engine::Object*>(this));
}

}  // namespace Kelvora::UI
