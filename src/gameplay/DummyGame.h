#pragma once
#include "engine/reflect/Describe.h"

namespace Kelvora {

/// The level host of the game scene: builds the current level from its category's templates
/// under `levelRoot` (after the tutorial, the first time), reloads the scene on a restart and
/// moves to the next level on a forward step. The public hooks serve a test panel's buttons.
class DummyGame : public engine::Component {
  KV_COMPONENT(DummyGame)
 public:
  /// Parent of the level copy; nothing is built without one.
  engine::Ref<engine::Transform> levelRoot;

  void OnStart() override;
  void OnEnable() override;
  virtual void OnRestartLevel();
  virtual void OnForwardLevel();
  /// Copies the template of the current category and level under `levelRoot`.
  virtual void setupStage();

  // Test panel.
  void GameWin();
  void GameLose();
  /// Leaves the level for the main menu.
  void BackToMenu();
  void ShowRewardedVideo();
  void ShowBanner();
  void HideBanner();
  void HideNative();
  void ShowToast();

 private:
  void ForwardAndEnterGame();
};

}  // namespace Kelvora
