/*
 * Turns the manager's current category and level into a level copy in the scene, and turns game
 * events into scene loads. Restart and forward don't rebuild the level in place: they load a
 * scene, and a DummyGame starting there picks its template afresh from KelvoManager's indices.
 * Those indices must therefore be changed before a load is requested. DummyMain leads into the
 * same path from the menu, leaving the indices as they are.
 */
#include "gameplay/DummyGame.h"

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/base/Log.h"
#include "engine/content/Template.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/Runtime.h"
#include "gameplay/DummyMain.h"
#include "gameplay/Progress.h"

namespace Kelvora {

using Manager::GameEvent;
using Manager::KelvoManager;

KV_DESCRIBE(DummyGame, "Kelvora.DummyGame", engine::Component) {
  type.Field("levelRoot", &DummyGame::levelRoot);
  type.Op("GameWin", &DummyGame::GameWin);
  type.Op("GameLose", &DummyGame::GameLose);
  type.Op("BackToMenu", &DummyGame::BackToMenu);
  type.Op("ShowRewardedVideo", &DummyGame::ShowRewardedVideo);
  type.Op("ShowBanner", &DummyGame::ShowBanner);
  type.Op("HideBanner", &DummyGame::HideBanner);
  type.Op("HideNative", &DummyGame::HideNative);
  type.Op("ShowToast", &DummyGame::ShowToast);
}

KV_DESCRIBE(DummyMain, "Kelvora.DummyMain", engine::Component) {
  type.Op("OnGameStarted", &DummyMain::OnGameStarted);
}

void DummyGame::OnStart() { setupStage(); }

// Both handlers are virtual, so a call through these member pointers reaches a subclass's
// override.
void DummyGame::OnEnable() {
  Subscribe(GameEvent::RestartLevel, &DummyGame::OnRestartLevel);
  Subscribe(GameEvent::ForwardLevel, &DummyGame::OnForwardLevel);
}

// Checks run from the outside in: manager and settings, category, template count, root, then the
// template itself. Any failure leaves the scene without a level copy. With 3 templates, level 7
// gives 7 % 3 = 1; level -1 gives -1 % 3 = -1, which adding 3 lifts to 2, a valid subscript.
void DummyGame::setupStage() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager || !manager->gameSettings) return;
  const auto& categories = manager->gameSettings->gameCategory;
  const int c = manager->category();
  // OnCategorySelected stores its index unchecked, so the range has to be tested before it
  // subscripts the list.
  if (c < 0 || c >= static_cast<int>(categories.size())) {
    engine::Log::Error("DummyGame: category " + std::to_string(c) + " is not in the settings' gameCategory list");
    return;
  }
  const auto& templates = categories[static_cast<size_t>(c)].levelObjects;
  const int n = static_cast<int>(templates.size());
  // n is the divisor of the index calculation below, so zero must not get past here.
  if (n == 0) {
    engine::Log::Error("DummyGame: category \"" + categories[static_cast<size_t>(c)].categoryName +
                       "\" has no level templates; add some to its levelObjects in the settings");
    return;
  }
  // Levels cycle through the templates when the index runs past them.
  const int index = ((manager->level() % n) + n) % n;
  if (!levelRoot) return;
  const auto& level = templates[static_cast<size_t>(index)];
  if (!level) {
    engine::Log::Error("DummyGame: level template " + std::to_string(index) + " of category \"" +
                       categories[static_cast<size_t>(c)].categoryName + "\" did not load");
    return;
  }
  level->Instantiate(levelRoot.get());
}

void DummyGame::OnRestartLevel() {
  auto& scenes = engine::Runtime::Current()->scenes();
  scenes.LoadScene(scenes.activeSceneName());
}

void DummyGame::OnForwardLevel() { ForwardAndEnterGame(); }

// The level goes up before the load because setupStage reads it when the new scene starts. There
// is no upper limit here; setupStage wraps the index.
void DummyGame::ForwardAndEnterGame() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  manager->ForwardLevel();
  if (auto scene = manager->gameScene()) engine::Runtime::Current()->scenes().LoadScene(*scene);
}

// The result is recorded first, so handlers of LevelComplete already find it in place.
void DummyGame::GameWin() {
  CompleteCurrentLevel();
  GameEvent::LevelComplete.Invoke();
}

void DummyGame::GameLose() { GameEvent::LevelFail.Invoke(""); }

void DummyGame::BackToMenu() {
  auto* manager = KelvoManager::instance();
  if (auto scene = manager ? manager->mainScene() : std::nullopt) engine::Runtime::Current()->scenes().LoadScene(*scene);
}

void DummyGame::ShowRewardedVideo() {}
void DummyGame::ShowBanner() {}
void DummyGame::HideBanner() {}
void DummyGame::HideNative() {}

void DummyGame::ShowToast() { GameEvent::ToastPoped.Invoke("这是一个TOAST."); }

void DummyMain::OnEnable() { Subscribe(GameEvent::GameStarted, &DummyMain::OnGameStarted); }

void DummyMain::OnGameStarted() { EnterGame(); }

void DummyMain::EnterGame() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  if (auto scene = manager->gameScene()) engine::Runtime::Current()->scenes().LoadScene(*scene);
}

}  // namespace Kelvora
