/*
 * Turns presses in the main menu into canvas switches and game events. The CATEGORY and LIST
 * switches decide the way into play: categories, then levels, then the start, with a step left out
 * when its switch is off. The close operations lead back along the same way. Starting a game is
 * only an event here, and a choice of category or level is announced before it.
 */
#include "screens/MainCanvasController.h"

#include "audio/ButtonSound.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "localization/LocalizationManager.h"
#include "ui/LevelLabel.h"

namespace Kelvora::UI {

using Audio::Click;
using Audio::SoftClick;
using Manager::GameEvent;
using Manager::KelvoManager;
using Manager::SwitcherType;

KV_DESCRIBE(MainCanvasController, "Kelvora.UI.MainCanvasController", engine::Component) {
  type.Field("mainCanvasName", &MainCanvasController::mainCanvasName);
  type.Field("settingCanvasName", &MainCanvasController::settingCanvasName);
  type.Field("categoryCanvasName", &MainCanvasController::categoryCanvasName);
  type.Field("listCanvasName", &MainCanvasController::listCanvasName);
  type.Field("shopCanvasName", &MainCanvasController::shopCanvasName);
  type.Field("levelLabel", &MainCanvasController::levelLabel);
  type.Op("StartGame", &MainCanvasController::StartGame);
  type.Op("OpenCategory", &MainCanvasController::OpenCategory);
  type.Op("CloseCategory", &MainCanvasController::CloseCategory);
  // The name has to match the text that CategoryButtonController sends; the compiler would not
  // notice a difference. The same holds for "SelectLevel" and LevelButtonController.
  type.Op("SelectCategory", &MainCanvasController::SelectCategory);
  type.Op("CloseList", &MainCanvasController::CloseList);
  type.Op("SelectLevel", &MainCanvasController::SelectLevel);
  type.Op("OpenShop", &MainCanvasController::OpenShop);
  type.Op("RateUs", &MainCanvasController::RateUs);
  type.Op("ShowTutorial", &MainCanvasController::ShowTutorial);
}

void MainCanvasController::OnCreate() {
  tweeningCanvasController_ = GetComponent<TweeningCanvasController>();
  // Done at creation so that the manager has looked for the level before OnStart first fills the
  // label.
  if (auto* manager = KelvoManager::instance()) manager->FindNextLevel();
}

void MainCanvasController::OnEnable() {
  Subscribe(Localization::LocalizationManager::LanguageChanged, &MainCanvasController::ShowLevel);
}

void MainCanvasController::OnStart() { ShowLevel(); }

void MainCanvasController::ShowLevel() {
  if (levelLabel) FillLevelLabel(*levelLabel);
}

void MainCanvasController::SwitchTo(const std::string& key) {
  if (tweeningCanvasController_) tweeningCanvasController_->SwitchCanvas(key);
}

void MainCanvasController::StartGame() {
  Click();
  GameEvent::GameStarted.Invoke();
}

void MainCanvasController::OpenCategory() {
  Click();
  auto* manager = KelvoManager::instance();
  // Without the manager the press ends here, whereas SelectCategory and SelectLevel still raise
  // their events.
  if (!manager) return;
  if (manager->IsOn(SwitcherType::CATEGORY)) SwitchTo(categoryCanvasName);
  else if (manager->IsOn(SwitcherType::LIST)) SwitchTo(listCanvasName);
  else GameEvent::GameStarted.Invoke();
}

void MainCanvasController::CloseCategory() {
  SoftClick();
  SwitchTo(mainCanvasName);
}

void MainCanvasController::SelectCategory(int index) {
  Click();
  GameEvent::CategorySelected.Invoke(index);
  auto* manager = KelvoManager::instance();
  if (manager && manager->IsOn(SwitcherType::LIST)) SwitchTo(listCanvasName);
  else GameEvent::GameStarted.Invoke();
}

void MainCanvasController::CloseList() {
  SoftClick();
  auto* manager = KelvoManager::instance();
  // Mirrors OpenCategory: with CATEGORY on, the level list was reached through the categories,
  // otherwise from the main canvas.
  SwitchTo(manager && manager->IsOn(SwitcherType::CATEGORY) ? categoryCanvasName : mainCanvasName);
}

void MainCanvasController::SelectLevel(int index) {
  Click();
  // GameStarted carries no index, so the chosen level has to be announced first.
  GameEvent::LevelSelected.Invoke(index);
  GameEvent::GameStarted.Invoke();
}

void MainCanvasController::OpenShop() {
  Click();
  SwitchTo(shopCanvasName);
}

void MainCanvasController::RateUs() {
  Click();
  if (!tweeningCanvasController_) return;
  // The callback captures nothing and looks up the manager when it runs, so it does not need this
  // menu to exist still.
  tweeningCanvasController_->CloseCanvas(settingCanvasName, [] {
    if (auto* manager = KelvoManager::instance()) manager->RateUs();
  });
}

void MainCanvasController::ShowTutorial() {
  Click();
  // The tutorial hangs on the closing of the settings canvas, so without a canvas controller the
  // press does no more than sound.
  if (!tweeningCanvasController_) return;
  tweeningCanvasController_->CloseCanvas(settingCanvasName, [] {
    if (auto* manager = KelvoManager::instance()) manager->ShowTutorial(nullptr);
  });
}

}  // namespace Kelvora::UI
