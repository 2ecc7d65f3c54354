#include "gameplay/DummyGame.h"

#include "core/GameEvent.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/Runtime.h"
#include "gameplay/DummyMain.h"
#include "gameplay/Progress.h"

namespace Kelvora {

using Manager::GameEvent;

KV_DESCRIBE(DummyGame, "Kelvora.DummyGame", engine::Component) {
  type.Field("levelRoot", &DummyGame::levelRoot);
  type.Op("GameWin", &DummyGame::GameWin);
  type.Op("GameLose", &DummyGame::GameLose);
  type.Op("ShowRewardedVideo", &DummyGame::ShowRewardedVideo);
  type.Op("ShowBanner", &DummyGame::ShowBanner);
  type.Op("HideBanner", &DummyGame::HideBanner);
  type.Op("HideNative", &DummyGame::HideNative);
  type.Op("ShowToast", &DummyGame::ShowToast);
}

KV_DESCRIBE(DummyMain, "Kelvora.DummyMain", engine::Component) {}

void DummyGame::OnStart() { setupStage(); }

void DummyGame::OnEnable() {
  GameEvent::RestartLevel.Add(this, &DummyGame::OnRestartLevel);
  GameEvent::ForwardLevel.Add(this, &DummyGame::OnForwardLevel);
}

void DummyGame::OnDisable() {
  GameEvent::RestartLevel.Remove(this, &DummyGame::OnRestartLevel);
  GameEvent::ForwardLevel.Remove(this, &DummyGame::OnForwardLevel);
}

void DummyGame::setupStage() {}

void DummyGame::OnRestartLevel() {
  auto& scenes = engine::Runtime::Current()->scenes();
  scenes.LoadScene(scenes.activeSceneName());
}

void DummyGame::OnForwardLevel() { ForwardAndEnterGame(); }

void DummyGame::ForwardAndEnterGame() {}

void DummyGame::GameWin() {
  CompleteCurrentLevel();
  GameEvent::LevelComplete.Invoke();
}

void DummyGame::GameLose() { GameEvent::LevelFail.Invoke(""); }

void DummyGame::ShowRewardedVideo() {}
void DummyGame::ShowBanner() {}
void DummyGame::HideBanner() {}
void DummyGame::HideNative() {}

void DummyGame::ShowToast() { GameEvent::ToastPoped.Invoke("这是一个TOAST."); }

void DummyMain::OnEnable() { GameEvent::GameStarted.Add(this, &DummyMain::OnGameStarted); }

void DummyMain::OnDisable() { GameEvent::GameStarted.Remove(this, &DummyMain::OnGameStarted); }

void DummyMain::OnGameStarted() { EnterGame(); }

void DummyMain::EnterGame() {}

}  // namespace Kelvora
