/*
 * Runs the end of a level and its pauses: game events raise the win or lose canvas, and the button
 * operations lead on to the next level, the main scene or an optional screen in between. Pickups
 * reported during play add up in currencyCollected; a win credits them through the manager and
 * lists them, and the bonus claim credits again from the same totals. The two currency vectors run
 * in parallel, indexed like the manager's currencies. After OnCreate has sized them nothing here
 * sets them back to zero, so the totals last as long as the component.
 */
#include "screens/GameCanvasController.h"

#include "audio/AudioPlayer.h"
#include "core/Constants.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/Runtime.h"
#include "services/StoreManager.h"
#include "ui/LevelLabel.h"
#include "widgets/GameAwardPanel.h"
#include "widgets/UITools.h"

namespace Kelvora::UI {

using Audio::AudioPlayer;
using Manager::Constants;
using Manager::GameEvent;
using Manager::KelvoManager;
using Manager::SwitcherType;

KV_DESCRIBE(GameCanvasController, "Kelvora.UI.GameCanvasController", engine::Component) {
  type.Field("inGameCanvas", &GameCanvasController::inGameCanvas);
  type.Field("pauseCanvas", &GameCanvasController::pauseCanvas);
  type.Field("winCanvas", &GameCanvasController::winCanvas);
  type.Field("loseCanvas", &GameCanvasController::loseCanvas);
  type.Field("levelLabels", &GameCanvasController::levelLabels);
  type.Field("winningAwardContent", &GameCanvasController::winningAwardContent);
  type.Field("winningAwardRoot", &GameCanvasController::winningAwardRoot);
  type.Field("winningButtonWithAward", &GameCanvasController::winningButtonWithAward);
  type.Field("winningButtonWithoutAward", &GameCanvasController::winningButtonWithoutAward);
  type.Field("gameAwardPanelPrefab", &GameCanvasController::gameAwardPanelPrefab);
  type.Field("paymentMethodSwitcher", &GameCanvasController::paymentMethodSwitcher);
  type.Field("dailyRewardButton", &GameCanvasController::dailyRewardButton);
  type.Field("spinWheelButton", &GameCanvasController::spinWheelButton);
  type.Field("ExtraBonusRate", &GameCanvasController::ExtraBonusRate);
  type.Field("winningClip", &GameCanvasController::winningClip);
  type.Field("losingClip", &GameCanvasController::losingClip);
  type.Op("PauseLevel", &GameCanvasController::PauseLevel);
  type.Op("ResumeLevel", &GameCanvasController::ResumeLevel);
  type.Op("RestartLevel", &GameCanvasController::RestartLevel);
  type.Op("QuitLevel", &GameCanvasController::QuitLevel);
  type.Op("ForwardLevel", &GameCanvasController::ForwardLevel);
  type.Op("ClaimAwardNormal", &GameCanvasController::ClaimAwardNormal);
  type.Op("ClaimAwardEx", &GameCanvasController::ClaimAwardEx);
  type.Op("SkipLevelInGame", &GameCanvasController::SkipLevelInGame);
  type.Op("SkipLevel", &GameCanvasController::SkipLevel);
  type.Op("ContinueGameWithCoin", &GameCanvasController::ContinueGameWithCoin);
  type.Op("ContinueGameWithVideo", &GameCanvasController::ContinueGameWithVideo);
  type.Op("MoveForward", &GameCanvasController::MoveForward);
  type.Op("MoveToNextLevel", &GameCanvasController::MoveToNextLevel);
  type.Op("MoveToMainScene", &GameCanvasController::MoveToMainScene);
}

namespace {

void Click() {
  if (auto* player = AudioPlayer::instance()) player->PlaySFX(1.f);
}

// Closing and backing out sound lower than moving on.
void SoftClick() {
  if (auto* player = AudioPlayer::instance()) player->PlaySFX(0.6f, 0.8f);
}

void PlayClip(const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* player = AudioPlayer::instance()) player->PlaySFX(clip, 1.f, false);
}

// An unset handle is skipped, so a scene may leave out any object shown through here.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void GameCanvasController::OnCreate() {
  // The handle may stay empty: each use checks it, and events and credits still go out when there
  // is no canvas to show.
  tweeningCanvasController = GetComponent<TweeningCanvasController>();
  // Without the manager both vectors stay empty, and OnCurrencyCollected then drops every pickup
  // because no index is in range.
  if (KelvoManager* manager = KelvoManager::instance()) {
    currencyCollected.assign(manager->currencies().size(), 0);
    currencyCredited_.assign(manager->currencies().size(), 0);
  }
}

void GameCanvasController::OnStart() {
  for (const auto& label : levelLabels)
    if (label) FillLevelLabel(*label);
}

void GameCanvasController::OnEnable() {
  // The subscriptions belong here and not in OnStart: they end with each disabling, so a
  // controller enabled again has to make them anew.
  Subscribe(GameEvent::LevelComplete, &GameCanvasController::OnLevelComplete);
  Subscribe(GameEvent::LevelFail, &GameCanvasController::OnLevelFail);
  Subscribe(GameEvent::CurrencyCollected, &GameCanvasController::OnCurrencyCollected);
}

// The engine ends the subscriptions made in OnEnable when the component is disabled.
void GameCanvasController::OnDisable() {}

void GameCanvasController::OnCurrencyCollected(int count, int index) {
  if (index < 0 || index >= static_cast<int>(currencyCollected.size())) return;
  currencyCollected[static_cast<size_t>(index)] += count;
  itemCollected = true;
}

void GameCanvasController::OnLevelComplete() {
  PlayClip(winningClip);
  if (KelvoManager* manager = KelvoManager::instance()) {
    Show(winningAwardContent, itemCollected);
    Show(winningButtonWithAward, itemCollected);
    Show(winningButtonWithoutAward, !itemCollected);
    if (itemCollected) {
      const auto& currencies = manager->currencies();
      // Keeps both vectors the same length, so that index i in the loop is valid in each.
      currencyCredited_.resize(currencyCollected.size(), 0);
      // A second win in the same level lists the totals again; without this the lines of the first
      // win would stay among the new ones.
      if (winningAwardRoot) Utils::UITools::RemoveChildrenByType<GameAwardPanel>(winningAwardRoot.get());
      int lines = 0;
      for (size_t i = 0; i < currencyCollected.size(); ++i) {
        const int amount = currencyCollected[i];
        if (amount <= 0) continue;
        // Only what was collected since the last win is credited; the panel shows the whole level's.
        if (amount > currencyCredited_[i]) manager->UpdateCurrency(amount - currencyCredited_[i], static_cast<int>(i));
        // Recorded ahead of the prefab checks, so a missing panel cannot lead to a second credit.
        // With 5 collected at the first win and 8 at the next, the credits are 5 and then 3, while
        // the panel shows 8.
        currencyCredited_[i] = amount;
        if (!gameAwardPanelPrefab) continue;
        engine::GameObject* copy = gameAwardPanelPrefab->Instantiate(winningAwardRoot.get());
        if (!copy) continue;
        // One line per currency, each below the last.
        if (auto* rect = copy->rectTransform()) rect->anchoredPosition.y -= static_cast<float>(lines) * rect->sizeDelta().y;
        // Counts only the copies made, so a currency with nothing collected leaves no gap: with 4,
        // 0 and 2 collected, the third currency takes the second line, one height below the first.
        ++lines;
        if (auto* panel = copy->GetComponent<GameAwardPanel>())
          panel->Setup(amount, i < currencies.size() ? currencies[i].icon : nullptr);
      }
    }
  }
  SetupEndScreenButtons();
  if (tweeningCanvasController) tweeningCanvasController->PopupCanvas(winCanvas, [this] { AskForReview(); });
}

// The count is tested for equality: with 4 levels completed the question no longer comes, even if
// it was not asked at 3.
void GameCanvasController::AskForReview() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  const int record = engine::Prefs::GetInt(Constants::PREF_KEY_REVIEW_RECORD, 0);
  if (manager->levelCompleted() != 3 || record != 0 || !manager->IsOn(SwitcherType::REVIEW)) return;
  manager->ShowConfirmReview([](bool yes) {
    if (!yes) return;
    if (auto* store = KelvoManager::storeManager()) store->WriteReview();
  });
  // Asked once per install, whatever the answer.
  engine::Prefs::SetInt(Constants::PREF_KEY_REVIEW_RECORD, 1);
  engine::Prefs::SaveOrKeep();
}

// The reason is ignored, so each failure leads to the same canvas. The payment choice is filled
// from the settings before that canvas pops up.
void GameCanvasController::OnLevelFail(std::string) {
  PlayClip(losingClip);
  if (KelvoManager* manager = KelvoManager::instance())
    if (paymentMethodSwitcher && manager->gameSettings)
      paymentMethodSwitcher->Setup(manager->gameSettings->skipLevelPaymentConfig);
  SetupEndScreenButtons();
  if (tweeningCanvasController) tweeningCanvasController->PopupCanvas(loseCanvas);
}

// A button shows only when its feature is switched on and the manager's state allows it. Without
// the manager both keep the state they have.
void GameCanvasController::SetupEndScreenButtons() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  Show(dailyRewardButton, manager->IsOn(SwitcherType::DAILY_REWARD) && !manager->hasDailyRewardClaimed());
  Show(spinWheelButton, manager->IsOn(SwitcherType::SPIN_WHEEL) && manager->hasNotifySpinWheelKeys());
}

// Offers at most one screen per call, the daily reward ahead of the spin wheel. Each offer takes
// the move to the next level along as its continuation, and the return after it keeps the level
// from changing at once.
void GameCanvasController::MoveForward() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) {
    MoveToNextLevel();
    return;
  }
  // The screens destroy themselves on closing, and this controller may be gone with its scene by
  // then; the handle tells.
  engine::Ref<GameCanvasController> self = this;
  // Continues with MoveToNextLevel and not with MoveForward, so closing the daily reward does not
  // bring up the spin wheel as well.
  auto next = [self] {
    if (self) self->MoveToNextLevel();
  };
  if (manager->IsOn(SwitcherType::DAILY_REWARD) && manager->canNotifyDailyReward()) {
    manager->ShowDailyReward(next);
    return;
  }
  if (manager->IsOn(SwitcherType::SPIN_WHEEL) && manager->canNotifySpinWheel()) {
    // The manager is looked up again because the answer comes later. A no, or a manager gone by
    // then, goes straight on to the next level, so the player is not left on the end screen.
    manager->ConfirmSpinWheel([next](bool spin) {
      KelvoManager* manager = KelvoManager::instance();
      if (spin && manager) manager->ShowSpinWheel(next);
      else next();
    });
    return;
  }
  MoveToNextLevel();
}

void GameCanvasController::MoveToNextLevel() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager || !manager->HasNextLevel()) {
    MoveToMainScene();
    return;
  }
  // This is the game event, not the button operation of the same name in this class, which would
  // lead back here through MoveForward.
  GameEvent::ForwardLevel.Invoke();
}

void GameCanvasController::MoveToMainScene() {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  if (auto scene = manager->mainScene()) engine::Runtime::Current()->scenes().LoadScene(*scene);
}

void GameCanvasController::PauseLevel() {
  Click();
  // The event does not depend on the canvas: the pause is announced even when there is no canvas
  // controller to show it.
  GameEvent::LevelPaused.Invoke();
  if (tweeningCanvasController) tweeningCanvasController->PopupCanvas(pauseCanvas);
}

void GameCanvasController::ResumeLevel() {
  SoftClick();
  GameEvent::LevelResumed.Invoke();
  if (tweeningCanvasController) tweeningCanvasController->CloseCanvas(pauseCanvas);
}

void GameCanvasController::RestartLevel() {
  Click();
  GameEvent::RestartLevel.Invoke();
}

// Leaves without the daily reward or spin-wheel offer. Pickups are credited only by a win or the
// bonus claim, so those made since the last win are not paid here.
void GameCanvasController::QuitLevel() {
  SoftClick();
  MoveToMainScene();
}

void GameCanvasController::ForwardLevel() {
  Click();
  MoveForward();
}

void GameCanvasController::ClaimAwardNormal() {
  Click();
  MoveForward();
}

// Comes on top of the win's own credit: with a rate of 2 and 10 collected, the win has credited 10
// and this adds 20, 30 in all. It then skips the offers that ClaimAwardNormal makes through
// MoveForward.
void GameCanvasController::ClaimAwardEx() {
  if (KelvoManager* manager = KelvoManager::instance())
    for (size_t i = 0; i < currencyCollected.size(); ++i)
      if (currencyCollected[i] > 0) manager->UpdateCurrency(ExtraBonusRate * currencyCollected[i], static_cast<int>(i));
  MoveToNextLevel();
}

void GameCanvasController::SkipLevelInGame() {
  Click();
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  engine::Ref<GameCanvasController> self = this;
  // Only a yes leads to SkipLevel; after a no, or when the controller is gone before the answer,
  // nothing happens here.
  manager->ConfirmSkipLevel([self](bool yes) {
    if (yes && self) self->SkipLevel();
  });
}

// Asks for no confirmation; that is left to SkipLevelInGame. It moves on through MoveToNextLevel,
// so a skipped level brings no daily reward or spin-wheel offer from here.
void GameCanvasController::SkipLevel() {
  if (KelvoManager* manager = KelvoManager::instance()) manager->CompleteLevel(1);
  MoveToNextLevel();
}

}  // namespace Kelvora::UI
