#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "screens/PaymentMethodSwitcher.h"
#include "ui/TweeningCanvasController.h"

namespace Kelvora::UI {

/// The game scene's screens: the level label, the win and lose screens when a level ends, the
/// currency picked up during the level, and what follows a level (daily reward, spin wheel,
/// the next level or the menu). Sits next to the TweeningCanvasController that holds its canvases;
/// its operations are bound to their buttons.
class GameCanvasController : public engine::Component {
  KV_COMPONENT(GameCanvasController)
 public:
  /// Canvas keys. The in-game canvas is the default one; nothing here opens or closes it.
  std::string inGameCanvas = "InGame";
  std::string pauseCanvas = "Pause";
  std::string winCanvas = "Win";
  std::string loseCanvas = "Lose";
  std::vector<engine::Ref<engine::ui::Text>> levelLabels;
  engine::Ref<engine::GameObject> winningAwardContent;
  engine::Ref<engine::Transform> winningAwardRoot;
  engine::Ref<engine::GameObject> winningButtonWithAward;
  engine::Ref<engine::GameObject> winningButtonWithoutAward;
  /// One copy per currency collected, under winningAwardRoot; carries a GameAwardPanel.
  std::shared_ptr<engine::Template> gameAwardPanelPrefab;
  engine::Ref<PaymentMethodSwitcher> paymentMethodSwitcher;
  engine::Ref<engine::GameObject> dailyRewardButton;
  engine::Ref<engine::GameObject> spinWheelButton;
  int ExtraBonusRate = 2;
  std::shared_ptr<engine::AudioClip> winningClip;
  std::shared_ptr<engine::AudioClip> losingClip;

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnLevelComplete();
  virtual void OnLevelFail(std::string reason);
  /// Adds `count` to the currency `index`; an index outside the settings' currencies is ignored.
  virtual void OnCurrencyCollected(int count, int index);
  /// Daily reward if not offered yet this run, else the spin-wheel offer, else the next level.
  virtual void MoveForward();
  /// The next level, or the main scene when the category has none.
  virtual void MoveToNextLevel();
  virtual void MoveToMainScene();

  // Buttons.
  void PauseLevel();
  void ResumeLevel();
  void RestartLevel();
  void QuitLevel();
  void ForwardLevel();
  void ClaimAwardNormal();
  /// Credits ExtraBonusRate times what was collected on top (the screen shows a video first).
  void ClaimAwardEx();
  void SkipLevelInGame();
  void SkipLevel();
  void ContinueGameWithCoin() {}
  void ContinueGameWithVideo() {}

  /// Amount collected this level, one entry per currency; empty without the central manager.
  const std::vector<int>& collected() const { return currencyCollected; }
  bool hasCollected() const { return itemCollected; }

 private:
  void SetupEndScreenButtons();
  void AskForReview();

  engine::Ref<TweeningCanvasController> tweeningCanvasController;
  std::vector<int> currencyCollected;
  // What a win has credited already: a level with two castles raises its win at each fall.
  std::vector<int> currencyCredited_;
  bool itemCollected = false;
};

}  // namespace Kelvora::UI
