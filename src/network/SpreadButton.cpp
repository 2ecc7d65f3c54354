/*
 * Routes a button click to the promotion view: start hooks the button, a click runs View, and View
 * plays the sound before asking the manager to open.
 */
#include "network/SpreadButton.h"

#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "engine/ui/Button.h"
#include "network/SpreadManager.h"

namespace Kelvora::Spread {

KV_DESCRIBE(SpreadButton, "Kelvora.Spread.SpreadButton", engine::Component) { type.Op("View", &SpreadButton::View); }

void SpreadButton::OnStart() {
  if (auto* button = GetComponentInChildren<engine::ui::Button>(true))
    button->onClick.Add([self = engine::Ref<SpreadButton>(this)] {
      // The click list may outlive this component, so the handler checks its reference first.
      if (self) self->View();
    });
}

void SpreadButton::View() {
  PlayTapSound();
  if (auto* spread = Manager::KelvoManager::spreadManager()) spread->DoView();
}

void PlayTapSound() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.0f);
}

}  // namespace Kelvora::Spread
