/*
 * Turns the start screen's two buttons into calls on other objects: Play goes to the scene's
 * DummyMain, OpenShop sends a message up the object tree.
 */
#include "screens/StartScreenController.h"

#include "audio/AudioPlayer.h"
#include "engine/scene/GameObject.h"
#include "gameplay/DummyMain.h"

namespace Kelvora::Loading {

KV_DESCRIBE(StartScreenController, "Kelvora.Loading.StartScreenController", Kelvora::UI::ScreenController) {
  type.Op("Play", &StartScreenController::Play);
  type.Op("OpenShop", &StartScreenController::OpenShop);
}

void StartScreenController::Play() {
  // Looked up on each press; without a DummyMain the press does nothing.
  if (auto* host = engine::GameObject::FindObjectOfType<DummyMain>()) host->OnGameStarted();
}

}  // namespace Kelvora::Loading

namespace Kelvora::Loading {

void StartScreenController::OpenShop() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  SendMessageUpwards("SwitchCanvas", std::string("Shop"));
}

}  // namespace Kelvora::Loading
