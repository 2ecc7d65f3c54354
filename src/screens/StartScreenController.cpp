#include "screens/StartScreenController.h"

#include "engine/scene/GameObject.h"
#include "gameplay/DummyMain.h"

namespace Kelvora::Loading {

KV_DESCRIBE(StartScreenController, "Kelvora.Loading.StartScreenController", Kelvora::UI::ScreenController) {
  type.Op("Play", &StartScreenController::Play);
}

void StartScreenController::Play() {
  if (auto* host = engine::GameObject::FindObjectOfType<DummyMain>()) host->OnGameStarted();
}

}  // namespace Kelvora::Loading
