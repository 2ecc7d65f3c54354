// The game scene's screens: level labels, the win and lose sequences, the awards, the review
// prompt and the chain that follows a level; then whole levels in the shipped scenes.
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/content/Template.h"
#include "engine/platform/Activity.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerRoute.h"
#include "engine/ui/Text.h"
#include "gameplay/DummyGame.h"
#include "localization/LocalizationManager.h"
#include "persistence/GameSave.h"
#include "screens/GameCanvasController.h"
#include "ui/ConfirmCanvasController.h"
#include "widgets/GameAwardPanel.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::Constants;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;
using Kelvora::Manager::SwitcherType;
using Kelvora::Localization::LocalizationManager;
using namespace Kelvora::UI;

// Presses the centre of the button on `object` through the pointer route, as a finger would.
bool Press(GameObject* object) {
  // False also covers a missing object, so a test can pass the result of Find straight in.
  if (!object) return false;
  auto e = engine::ui::Locate(object->rectTransform());
  // The button must be the handler found at its own centre. One that is covered by something else,
  // or has no place on the screen, counts as not pressable.
  if (!e || engine::ui::HandlerAt(e->center()) != object->GetComponent<engine::ui::Button>()) return false;
  engine::ui::PointerRoute::Down(e->center());
  engine::ui::PointerRoute::Up(e->center());
  return true;
}

// Looks for the path under each game canvas and returns null if none has it. Hidden objects are
// found too, and the tests rely on this to check that a screen is not active.
GameObject* Find(const std::string& path) {
  for (auto* c : GameObject::FindObjectsOfType<GameCanvasController>())
    if (auto* t = c->transform()->Find(path)) return t->gameObject();
  return nullptr;
}

// A booted manager with two currencies, one category of two levels, one ad network, the shipped
// confirmations and the shipped in-game canvas on its own. The activity has a video ready as
// `videoReady` says and plays it to the end at once.
class GameCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    engine::Device::SetScreenSize(540, 960);
    settings = std::make_shared<GameSettings>();
    // Currency 0 serves as the coins and currency 1 as the spin-wheel keys in the tests below.
    settings->currencies.resize(2);
    for (auto& c : settings->currencies) c.icon = std::make_shared<engine::Sprite>();
    const auto load = [](const std::string& f) { return engine::Assets::LoadTemplate("templates/" + f); };
    settings->gameCategory.resize(1);
    // Two levels make index 1 the last one, which the test of the category's end relies on. The
    // same template serves for both, as only their number matters here.
    settings->gameCategory[0].levelObjects = {load("crowd/Coin.json"), load("crowd/Coin.json")};
    settings->mainSceneName = "Main";
    settings->gameSceneName = "Game";
    // Everything is switched on by default. A test that wants otherwise replaces the list and
    // calls Init again for the change to take effect.
    settings->switchers = {{SwitcherType::CATEGORY, true}, {SwitcherType::REVIEW, true},
                           {SwitcherType::DAILY_REWARD, true}, {SwitcherType::SPIN_WHEEL, true}};
    settings->dailyRewardSetting.rewardCurrencies.resize(7);
    settings->spinWheelSetting.rewardCurrencies.resize(8);
    settings->confirmSpinWheelScreenPrefab = load("ui/ConfirmSpinWheel.json");
    settings->confirmSkipLevelScreenPrefab = load("ui/ConfirmSkipLevel.json");
    settings->confirmReviewScreenPrefab = load("ui/ConfirmReview.json");
    // Any screen stands in for the daily reward here: the chain only has to offer it.
    settings->dailyRewardScreenPrefab = load("ui/Screen.json");
    Kelvora::Bridge::AdsData network;
    network.key = "net";
    network.rewardedVideoAds.weight = 1;
    network.rewardedVideoAds.adsIds = {"video-1"};
    settings->adsConfig.adsDatas.push_back(network);
    // Runs after all the fields are filled and before the manager is given the settings.
    settings->Init();
    auto& activity = engine::testing::Activity(world);
    activity.Handle("isRewardedVideoAdReady", [this](const engine::ActivityArgs&) { return videoReady; });
    // The messages name their target object and method, the reward before the dismissal, as after
    // a video watched to its end.
    activity.Handle("showRewardedVideoAd", [](const engine::ActivityArgs&) {
      engine::ActivityBridge::SendMessage("AdsManager", "OnRewardedVideoAdDidRewardUser");
      engine::ActivityBridge::SendMessage("AdsManager", "OnRewardedVideoAdDismissed");
      return false;
    });
    // Start builds the manager, Main is an empty place to arrive at, and Game holds nothing but
    // the in-game canvas, so no real level runs behind these tests.
    world.runtime().scenes().SetBuildList({
        {"Start", [this] {
           auto* go = GameObject::Create("KelvoManager");
           // The object stays inactive while its settings, localization and canvas are put in
           // place, so that the manager starts with everything it needs. It is switched on as the
           // last step.
           go->SetActive(false);
           auto* m = go->AddComponent<KelvoManager>();
           m->gameSettings = settings;
           auto* loc = GameObject::Create("Localization", go->transform())->AddComponent<LocalizationManager>();
           loc->defaultyLanguage = LocalizationManager::Language::ENGLISH;
           loc->localizationOthers = engine::Assets::Load<engine::TextAsset>("localization/English");
           auto* ui = GameObject::Create("UICanvas", go->transform(), true);
           ui->AddComponent<engine::ui::Canvas>();
           m->UICanvas = ui;
           go->SetActive(true);
         }},
        {"Main", [] {}},
        {"Game", [] { engine::Assets::LoadTemplate("templates/ui/InGameCanvas.json")->Instantiate(); }},
    });
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    // Shows that the manager came up with its services before any test relies on them.
    ASSERT_NE(KelvoManager::gameSaveManager(), nullptr);
    // Counts how often the game is told to go on to the next level, the outcome that many of the
    // tests check.
    GameEvent::ForwardLevel.Add([this] { ++forwards; });
    // The Game scene comes second because its canvas controller works with a manager that is
    // already running.
    world.runtime().scenes().LoadScene("Game");
    world.RunFrames(2);
    controller = GameObject::FindObjectOfType<GameCanvasController>();
    ASSERT_NE(controller, nullptr);
  }

  KelvoManager* manager() { return KelvoManager::instance(); }
  // Raises the event that ends a level and gives the win sequence a second to play. It can be
  // called again in the same level.
  void Win() {
    GameEvent::LevelComplete.Invoke();
    world.RunSeconds(1);
  }
  int Panels() { return static_cast<int>(GameObject::FindObjectsOfType<GameAwardPanel>().size()); }
  ConfirmCanvasController* Dialog() { return GameObject::FindObjectOfType<ConfirmCanvasController>(); }
  void Answer(bool yes) {
    // A failed ASSERT leaves only this helper and not the test that called it.
    ASSERT_NE(Dialog(), nullptr);
    // Either answer closes the dialog, and the second that follows lets whatever the answer leads
    // to happen.
    yes ? Dialog()->Confirm() : Dialog()->Cancel();
    world.RunSeconds(1);
  }

  // Declared before world, so it is destroyed after it, and the scene and activity handlers that
  // use it never outlive it.
  std::shared_ptr<GameSettings> settings;
  engine::testing::World world;
  // Points into the Game scene loaded by SetUp. A test that loads the scene again must look the
  // controller up anew.
  GameCanvasController* controller = nullptr;
  int forwards = 0;
  // Read each time the activity is asked, so a test can change it after SetUp.
  bool videoReady = true;
};

TEST_F(GameCanvasTest, DefaultsAndLevelLabelsWithAndWithoutCategories) {
  // Built without a game object, as only the default values of its fields are read.
  GameCanvasController fresh;
  EXPECT_EQ(fresh.inGameCanvas, "InGame");
  EXPECT_EQ(fresh.pauseCanvas, "Pause");
  EXPECT_EQ(fresh.winCanvas, "Win");
  EXPECT_EQ(fresh.loseCanvas, "Lose");
  EXPECT_EQ(fresh.ExtraBonusRate, 2);
  EXPECT_FALSE(fresh.hasCollected());
  // One counter for each currency in the settings, all starting at 0.
  EXPECT_EQ(controller->collected(), (std::vector<int>{0, 0}));

  ASSERT_EQ(controller->levelLabels.size(), 4u);
  EXPECT_EQ(controller->levelLabels[0]->text, "Level 1-1");

  // Indexes count from 0 and labels from 1, so category 0 and level 4 give "Level 1-5", or "Level
  // 5" without categories. The indexes go beyond the one category of two levels, since the label
  // needs only the numbers.
  struct Case {
    bool categories;
    int category, level;
    const char* text;
  } cases[] = {{true, 0, 4, "Level 1-5"}, {false, 0, 4, "Level 5"}, {true, 1, 0, "Level 2-1"}};
  for (const Case& c : cases) {
    settings->switchers = {{SwitcherType::CATEGORY, c.categories}};
    settings->Init();
    GameEvent::CategorySelected.Invoke(c.category);
    GameEvent::LevelSelected.Invoke(c.level);
    // The labels are written when the canvas comes up, so the scene is loaded again for each case
    // and the new controller is looked up.
    world.runtime().scenes().LoadScene("Game");
    world.RunFrames(2);
    auto* now = GameObject::FindObjectOfType<GameCanvasController>();
    for (const auto& label : now->levelLabels) EXPECT_EQ(label->text, c.text);
  }
}

TEST_F(GameCanvasTest, AWinWithNothingCollectedShowsTheButtonsWithoutAward) {
  // With nothing collected the win still shows its screen, but with the plain button, no award
  // panel and no credit.
  Win();
  EXPECT_TRUE(Find("Win/Content")->activeSelf());
  EXPECT_FALSE(controller->winningAwardContent->activeSelf());
  EXPECT_FALSE(controller->winningButtonWithAward->activeSelf());
  EXPECT_TRUE(controller->winningButtonWithoutAward->activeSelf());
  EXPECT_EQ(Panels(), 0);
  EXPECT_EQ(manager()->GetCurrency(0), 0);
  // No keys: no spin-wheel button; today's reward not claimed: the daily-reward button.
  EXPECT_FALSE(controller->spinWheelButton->activeSelf());
  EXPECT_TRUE(controller->dailyRewardButton->activeSelf());
}

TEST_F(GameCanvasTest, CollectedCoinsAreCreditedShownAndTheExtraAwardTriplesThem) {
  // The two indexes lie just outside the valid range of 0 to 1. They must be ignored without
  // counting as collected.
  for (int index : {-1, 2}) GameEvent::CurrencyCollected.Invoke(5, index);  // no such currency
  EXPECT_FALSE(controller->hasCollected());
  EXPECT_EQ(controller->collected(), (std::vector<int>{0, 0}));

  for (int i = 0; i < 10; ++i) GameEvent::CurrencyCollected.Invoke(1, 0);
  Win();
  // The win itself credits the coins, before any button is pressed.
  EXPECT_EQ(manager()->GetCurrency(0), 10);
  EXPECT_EQ(manager()->GetCurrency(1), 0);
  // Only a currency with something collected gets a panel, so the keys have none.
  ASSERT_EQ(Panels(), 1);
  EXPECT_EQ(GameObject::FindObjectOfType<GameAwardPanel>()->GetComponentInChildren<engine::ui::Text>()->text, "+10");
  EXPECT_TRUE(controller->winningAwardContent->activeSelf());
  EXPECT_TRUE(controller->winningButtonWithAward->activeSelf());
  EXPECT_FALSE(controller->winningButtonWithoutAward->activeSelf());

  // The extra claim adds the collected amount times the bonus rate of 2 to what the win already
  // paid: 10 + 10 * 2 = 30.
  ASSERT_TRUE(Press(Find("Win/Content/Animating/WithAward/ClaimExtra")));
  EXPECT_EQ(manager()->GetCurrency(0), 10) << "nothing before the video has been watched";
  world.RunFrames(2);
  EXPECT_EQ(engine::testing::Activity(world).CountCalls("showRewardedVideoAd"), 1);
  EXPECT_EQ(manager()->GetCurrency(0), 30);
  EXPECT_EQ(manager()->GetCurrency(1), 0);
  EXPECT_EQ(forwards, 1);  // straight on: no daily reward or spin-wheel step
}

// Two castles: each fall raises the win; the coins of the level are credited once.
TEST_F(GameCanvasTest, ASecondWinOfTheSameLevelCreditsOnlyWhatWasCollectedSince) {
  for (int i = 0; i < 4; ++i) GameEvent::CurrencyCollected.Invoke(1, 0);
  Win();
  // The first win paid 4, so the second must add only these 2 and reach 6, not 10.
  GameEvent::CurrencyCollected.Invoke(2, 0);
  Win();
  EXPECT_EQ(manager()->GetCurrency(0), 6);
  // The panel on show is brought up to the level's total of 6, with no second panel beside it.
  ASSERT_EQ(Panels(), 1);
  EXPECT_EQ(GameObject::FindObjectOfType<GameAwardPanel>()->GetComponentInChildren<engine::ui::Text>()->text, "+6");
  // A win with nothing new collected adds no coins and no panel.
  Win();
  EXPECT_EQ(manager()->GetCurrency(0), 6);
  EXPECT_EQ(Panels(), 1);
}

TEST_F(GameCanvasTest, WithoutAVideoTheExtraClaimIsHiddenAndTheNormalOneRemains) {
  // Set before the win, so that the award buttons are laid out with no video on offer.
  videoReady = false;
  GameEvent::CurrencyCollected.Invoke(10, 0);
  Win();
  EXPECT_FALSE(Find("Win/Content/Animating/WithAward/ClaimExtra")->activeSelf());
  // Checked in the whole hierarchy: the normal claim must be visible with all its parents, while
  // the extra one only has to be off itself.
  EXPECT_TRUE(Find("Win/Content/Animating/WithAward/ClaimNormal")->activeInHierarchy());
  EXPECT_EQ(manager()->GetCurrency(0), 10);
}

// One combination of the review switch and the stored record, with whether the player should be
// asked on the third win.
struct ReviewCase {
  bool review;
  // Value of the review record in the preferences before the first win: 1 means the player has
  // been asked before.
  int recorded;
  bool asked;
};

class ReviewTest : public GameCanvasTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewTest, AskedOnTheThirdWinSinceStartOnlyAndRecordedWhateverTheAnswer) {
  const ReviewCase c = GetParam();
  // The record lives in the preferences, so it is set before the first win, as if left by an
  // earlier run.
  engine::Prefs::SetInt(Constants::PREF_KEY_REVIEW_RECORD, c.recorded);
  settings->switchers = {{SwitcherType::REVIEW, c.review}};
  settings->Init();
  for (int win = 1; win <= 2; ++win) {
    Win();
    EXPECT_EQ(Dialog(), nullptr) << "win " << win;
  }
  Win();
  EXPECT_EQ(Dialog() != nullptr, c.asked);
  // The record turns to 1 as soon as the question is shown, so leaving without an answer still
  // counts as asked. When nothing is asked it keeps its old value.
  EXPECT_EQ(engine::Prefs::GetInt(Constants::PREF_KEY_REVIEW_RECORD), c.asked ? 1 : c.recorded);  // before any answer
  // Even after a "no", the fourth win must not ask again.
  if (c.asked) Answer(false);
  Win();  // the fourth
  EXPECT_EQ(Dialog(), nullptr);
}

// The player is asked only when the switch is on and the record is 0. The other two rows each
// break one of these conditions.
INSTANTIATE_TEST_SUITE_P(Cases, ReviewTest,
                         ::testing::Values(ReviewCase{true, 0, true}, ReviewCase{false, 0, false},
                                           ReviewCase{true, 1, false}));

TEST_F(GameCanvasTest, MovingForwardOffersTheDailyRewardOnceThenTheSpinWheelThenGoesStraightOn) {
  // The spin wheel is offered only to a player who has a key, so one is given first.
  manager()->UpdateCurrency(1, 1);  // a spin-wheel key
  controller->ClaimAwardNormal();
  EXPECT_TRUE(manager()->isDailyRewardShowing);
  EXPECT_EQ(forwards, 0);

  // Each step forward makes the next offer that is still open. The daily reward was used up by the
  // first step, so this one reaches the spin wheel.
  controller->MoveForward();  // the daily reward was offered this run: the spin-wheel offer
  world.RunSeconds(1);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(forwards, 0);
  // Declining the wheel does not stop the chain, and the game moves on to the next level.
  Answer(false);
  EXPECT_EQ(forwards, 1);

  controller->ForwardLevel();  // both offers made: straight on
  world.RunSeconds(1);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(forwards, 2);
}

TEST_F(GameCanvasTest, TheLastLevelOfALimitedCategoryGoesToTheMainScene) {
  // With every switch off, no offer can come between the win and the next step.
  settings->switchers = {};
  settings->Init();
  GameEvent::LevelSelected.Invoke(1);
  controller->MoveForward();
  world.RunFrames(2);
  // At the last level no forward event is raised, and the main scene is loaded instead.
  EXPECT_EQ(forwards, 0);
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Main");

  // Without the limit the same last level does lead on. The first controller went with its scene,
  // so the canvas is loaded and looked up again.
  settings->gameCategory[0].unlimitLevel = true;
  world.runtime().scenes().LoadScene("Game");
  world.RunFrames(2);
  GameObject::FindObjectOfType<GameCanvasController>()->MoveForward();
  EXPECT_EQ(forwards, 1);
}

TEST_F(GameCanvasTest, SkippingAsksFirstAndCompletesTheLevelOnYes) {
  controller->SkipLevelInGame();
  world.RunSeconds(1);
  Answer(false);
  EXPECT_EQ(forwards, 0);
  // Declining leaves the level's saved value at -1, while accepting sets it to 1 and moves on.
  EXPECT_EQ(manager()->GetCurrentLevelSave()->value, -1.f);
  controller->SkipLevelInGame();
  world.RunSeconds(1);
  Answer(true);
  EXPECT_EQ(forwards, 1);
  EXPECT_EQ(manager()->GetCurrentLevelSave()->value, 1.f);
}

TEST_F(GameCanvasTest, PauseIsAnOverlayThatResumeCloses) {
  int paused = 0, resumed = 0;
  GameEvent::LevelPaused.Add([&] { ++paused; });
  GameEvent::LevelResumed.Add([&] { ++resumed; });
  ASSERT_TRUE(Press(Find("InGame/Content/Animating/TopBar/Pause")));
  world.RunSeconds(1);
  EXPECT_EQ(paused, 1);
  EXPECT_TRUE(Find("Pause/Content")->activeSelf());
  // The game screen stays active beneath the pause screen, unlike the win and lose screens, which
  // replace one another.
  EXPECT_TRUE(Find("InGame/Content")->activeSelf());
  ASSERT_TRUE(Press(Find("Pause/Content/Animating/Resume")));
  world.RunSeconds(1);
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(Find("Pause/Content")->activeSelf());
}

// The shipped scenes, from the menu's start into a level and on through its end screens.
class ShippedLevelTest : public ::testing::Test {
 protected:
  // Uses the shipped scene list and settings as they are, with no table changed, and ends in the
  // Game scene.
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    engine::Device::SetScreenSize(540, 960);
    ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    // This run's daily reward has been offered already.
    (void)KelvoManager::instance()->canNotifyDailyReward();
    // Raises the event that starts the game from the menu, and the frames after it load the Game
    // scene.
    GameEvent::GameStarted.Invoke();
    world.RunFrames(2);
    ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Game");
  }
  engine::testing::World world;
};

TEST_F(ShippedLevelTest, AWinLeadsToTheNextLevelAndALossBackToTheSameOne) {
  auto* host = GameObject::FindObjectOfType<Kelvora::DummyGame>();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Find("InGame/Content/Animating/TopBar/LevelLabel")->GetComponent<engine::ui::Text>()->text, "Level 1-1");
  host->GameWin();
  world.RunSeconds(1);
  EXPECT_TRUE(Find("Win/Content")->activeSelf());
  ASSERT_TRUE(Press(Find("Win/Content/Animating/WithoutAward/Next")));
  world.RunFrames(3);
  // The level index counts from 0, so 1 is the level labelled "Level 1-2".
  EXPECT_EQ(KelvoManager::instance()->level(), 1);
  EXPECT_EQ(GameObject::Find("LevelRoot")->transform()->GetChild(0)->gameObject()->name(), "Level 1-2");
  EXPECT_EQ(Find("InGame/Content/Animating/TopBar/LevelLabel")->GetComponent<engine::ui::Text>()->text, "Level 1-2");

  GameObject::FindObjectOfType<Kelvora::DummyGame>()->GameLose();
  world.RunSeconds(1);
  EXPECT_TRUE(Find("Lose/Content")->activeSelf());
  EXPECT_FALSE(Find("Win/Content")->activeSelf());
  // Kept only to compare addresses after the restart; the object itself is not used again.
  GameObject* oldLevel = GameObject::Find("LevelRoot")->transform()->GetChild(0)->gameObject();
  ASSERT_TRUE(Press(Find("Lose/Content/Animating/Restart")));
  world.RunFrames(3);
  EXPECT_EQ(KelvoManager::instance()->level(), 1);
  GameObject* level = GameObject::Find("LevelRoot")->transform()->GetChild(0)->gameObject();
  // A restart builds the level again as a new object with the same name, and does not reset the
  // old one in place.
  EXPECT_NE(level, oldLevel);
  EXPECT_EQ(level->name(), "Level 1-2");
  EXPECT_FALSE(Find("Lose/Content")->activeSelf());
}

}  // namespace
