#include "screens/StartScreenController.h"

#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "gameplay/DummyMain.h"

namespace Kelvora::Loading {

KV_DESCRIBE(StartScreenController, "Kelvora.Loading.StartScreenController", Kelvora::UI::ScreenController) {
  type.Op("Play", &StartScreenController::Play);
  type.Op("RateUs", &StartScreenController::RateUs);
}

void StartScreenController::Play() {
  if (auto* host = engine::GameObject::FindObjectOfType<DummyMain>()) host->OnGameStarted();
}

void StartScreenController::RateUs() {
  if (auto* manager = Manager::KelvoManager::instance()) manager->RateUs();
}

}  // namespace Kelvora::Loading
