// The central manager's screens on demand: one of a kind, refusals, the answer wrapper of the
// confirmations, the mask, and the notices that are used up when read.
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "persistence/GameSaveManager.h"
#include "ui/ConfirmCanvasController.h"
#include "ui/MaskController.h"
#include "ui/TutorialController.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;
using Kelvora::Manager::SwitcherType;
using namespace Kelvora::UI;

// Starts a game with only a manager, its canvas and the screen templates these tests need. The
// daily reward and spin wheel templates are left out on purpose; one test relies on that.
class KelvoManagerScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    engine::Device::SetScreenSize(540, 960);
    settings = std::make_shared<GameSettings>();
    settings->currencies.resize(2);
    settings->switchers = {{SwitcherType::REVIEW, true}};
    const auto ui = [](const char* f) { return engine::Assets::LoadTemplate(std::string("templates/ui/") + f); };
    settings->confirmSpinWheelScreenPrefab = ui("ConfirmSpinWheel.json");
    settings->confirmSkipLevelScreenPrefab = ui("ConfirmSkipLevel.json");
    settings->confirmRateScreenPrefab = ui("ConfirmRate.json");
    settings->confirmReviewScreenPrefab = ui("ConfirmReview.json");
    settings->tutorialScreenPrefab = ui("Tutorial.json");
    settings->maskScreenPrefab = ui("Mask.json");
    // The manager is made by the scene's builder and kept inactive until its settings and canvas
    // are assigned, because it may read both as soon as it wakes.
    world.runtime().scenes().SetBuildList({{"Start", [this] {
                                              auto* go = GameObject::Create("KelvoManager");
                                              go->SetActive(false);
                                              auto* m = go->AddComponent<KelvoManager>();
                                              m->gameSettings = settings;
                                              auto* canvas = GameObject::Create("UICanvas", go->transform(), true);
                                              canvas->AddComponent<engine::ui::Canvas>();
                                              m->UICanvas = canvas;
                                              go->SetActive(true);
                                            }}});
    world.runtime().LoadFirstScene(0);
    // Gives the manager time to start before a test calls it. The check after it stops the test
    // early if there is none.
    world.RunFrames(2);
    ASSERT_NE(manager(), nullptr);
  }
  KelvoManager* manager() { return KelvoManager::instance(); }
  template <class T>
  size_t Count() {
    return GameObject::FindObjectsOfType<T>().size();
  }
  // Answers the one screen of type T that is open and fails if there are none or several. The time
  // run before the press lets the screen open; the time after it lets the screen close and pass on
  // the answer.
  template <class T>
  void Answer(bool yes) {
    auto all = GameObject::FindObjectsOfType<T>();
    ASSERT_EQ(all.size(), 1u);
    world.RunSeconds(0.5f);
    yes ? all[0]->Confirm() : all[0]->Cancel();
    world.RunSeconds(1.f);
  }

  std::shared_ptr<GameSettings> settings;
  engine::testing::World world;
};

TEST_F(KelvoManagerScreensTest, OneConfirmationAtATimeAndNoneFromInsideTheAnswer) {
  std::vector<std::string> calls;
  // The callback runs while the flag is still up. The request made inside it is therefore refused,
  // just like the one made while the screen is showing.
  manager()->ConfirmSpinWheel([&](bool yes) {
    calls.push_back(yes ? "spin yes" : "spin no");
    EXPECT_TRUE(manager()->isConfirmScreenShowing) << "down only after the caller's answer";
    manager()->ConfirmSkipLevel([&](bool) { calls.push_back("from inside"); });
  });
  EXPECT_TRUE(manager()->isConfirmScreenShowing);
  // Refused without a word: the callback is dropped and not called with false, as the single entry
  // in calls shows later.
  manager()->ConfirmSkipLevel([&](bool) { calls.push_back("skip while up"); });
  EXPECT_EQ(Count<ConfirmCanvasController>(), 1u);
  Answer<ConfirmCanvasController>(true);
  EXPECT_EQ(calls, std::vector<std::string>{"spin yes"});
  EXPECT_FALSE(manager()->isConfirmScreenShowing);
  EXPECT_EQ(Count<ConfirmCanvasController>(), 0u) << "the one asked for from inside was refused";

  // The flag is down again once the answer is finished, so the same request is now accepted.
  manager()->ConfirmSkipLevel([&](bool yes) { calls.push_back(yes ? "skip yes" : "skip no"); });
  auto* skip = GameObject::Find("ConfirmSkipLevel");
  ASSERT_NE(skip, nullptr);
  // The settings' default payment is a video: the coin button is hidden.
  EXPECT_TRUE(skip->transform()->Find("Content/Animating/PayWithVideo")->gameObject()->activeSelf());
  EXPECT_FALSE(skip->transform()->Find("Content/Animating/PayWithCoins")->gameObject()->activeSelf());
  Answer<ConfirmCanvasController>(false);
  EXPECT_EQ(calls.back(), "skip no");
}

TEST_F(KelvoManagerScreensTest, TutorialRefusalsAnswerAtOnceAndRecordNothing) {
  std::vector<bool> answers;
  manager()->ShowTutorial([&](bool yes) { answers.push_back(yes); });
  EXPECT_TRUE(manager()->isTutorialShowing);
  EXPECT_TRUE(manager()->hasTutorialShown()) << "recorded when made";
  // A refused tutorial behaves differently from a refused confirmation: its callback gets false at
  // once, so a caller waiting to continue is not left hanging.
  manager()->ShowTutorial([&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "the second, refused";
  EXPECT_EQ(Count<TutorialController>(), 1u);
  world.RunSeconds(0.5f);
  GameObject::FindObjectOfType<TutorialController>()->ComplateTutorial();
  EXPECT_FALSE(manager()->isTutorialShowing) << "cleared by the dismissal, before the close ends";
  world.RunSeconds(1.f);
  // The first caller hears only after the screen has closed, so its true comes after the false of
  // the refused one.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));

  // Wipes the record that the tutorial was shown, so the checks below can tell whether a failed
  // request writes it again.
  engine::Prefs::DeleteAll();
  settings->tutorialScreenPrefab = nullptr;
  answers.clear();
  manager()->ShowTutorial([&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  // With no template, nothing is shown, so neither the showing flag nor the stored record may be
  // set. Otherwise the player would never get to see the tutorial.
  EXPECT_FALSE(manager()->isTutorialShowing);
  EXPECT_EQ(engine::Prefs::GetInt(Kelvora::Manager::Constants::PREF_KEY_TUTORIAL_SHOWN, 0), 0);
  EXPECT_FALSE(manager()->hasTutorialShown());
}

TEST_F(KelvoManagerScreensTest, AMissingTemplateIsLoggedAndKeepsItsKindRefused) {
  settings->confirmSpinWheelScreenPrefab = nullptr;
  bool called = false;
  manager()->ConfirmSpinWheel([&](bool) { called = true; });
  // The null callbacks are acceptable here, as no screen is made that could answer.
  manager()->ShowDailyReward(nullptr);  // no template in these settings either
  manager()->ShowSpinWheel(nullptr);
  // One error for each of the three requests above.
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "no screen template"), 3);
  // The flags go up even though no screen appeared. Nothing can then take them down, since only a
  // screen being answered or closed does that.
  EXPECT_TRUE(manager()->isConfirmScreenShowing);
  EXPECT_TRUE(manager()->isDailyRewardShowing);
  EXPECT_TRUE(manager()->isSpinWheelShowing);
  settings->confirmSpinWheelScreenPrefab = engine::Assets::LoadTemplate("templates/ui/ConfirmSpinWheel.json");
  // The template is back, and this is another confirmation with its own template, yet it is
  // refused: all guarded confirmations share one flag.
  manager()->ConfirmSkipLevel(nullptr);
  EXPECT_EQ(Count<ConfirmCanvasController>(), 0u) << "refused for the rest of the run";
  EXPECT_FALSE(called);
}

TEST_F(KelvoManagerScreensTest, RateAndReviewAreNeverRefusedAndRateUsFollowsItsSwitch) {
  std::vector<bool> answers;
  manager()->ShowConfirmRate([&](bool yes) { answers.push_back(yes); });
  // This kind of confirmation does not look at the flag, so a second screen opens on top of the
  // first.
  manager()->ShowConfirmRate([&](bool yes) { answers.push_back(yes); });
  EXPECT_EQ(Count<ConfirmCanvasController>(), 2u);
  world.RunSeconds(0.5f);
  // Answer() expects a single screen, so the two are cancelled by hand, each calling its own
  // callback.
  for (auto* c : GameObject::FindObjectsOfType<ConfirmCanvasController>()) c->Cancel();
  world.RunSeconds(1.f);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));

  manager()->RateUs();
  EXPECT_NE(GameObject::Find("ConfirmReview"), nullptr);
  Answer<ConfirmCanvasController>(false);
  settings->switchers = {{SwitcherType::REVIEW, false}};
  // The switch list was replaced after the manager had started, so the settings are initialized
  // again before RateUs() looks up the switch.
  settings->Init();
  manager()->RateUs();
  EXPECT_EQ(Count<ConfirmCanvasController>(), 0u);
}

TEST_F(KelvoManagerScreensTest, OneMaskAtATime) {
  manager()->ShowMaskScreen("MASK_LOADING");
  // A Ref notices when its mask is destroyed, which later tells the old mask from its replacement.
  engine::Ref<MaskController> first = manager()->maskController;
  manager()->ShowMaskScreen("MASK_LOADING");
  world.RunFrames(1);
  EXPECT_EQ(Count<MaskController>(), 1u);
  manager()->HideMaskScreen();
  // Asked for in the same frame as the hide. The manager must already have let go of the old mask,
  // or this request would be taken for a second one and ignored.
  manager()->ShowMaskScreen("MASK_CONNECTING");
  world.RunFrames(1);
  EXPECT_FALSE(first);
  ASSERT_TRUE(manager()->maskController);
  EXPECT_EQ(Count<MaskController>(), 1u) << "a fresh one";
  manager()->HideMaskScreen();
  // Hiding with no mask up does nothing.
  manager()->HideMaskScreen();
  world.RunFrames(1);
  EXPECT_EQ(Count<MaskController>(), 0u);
}

TEST_F(KelvoManagerScreensTest, NoticesAreUsedUpWhenReadTrue) {
  EXPECT_TRUE(manager()->canNotifyDailyReward());
  // The first reading returned true and used the notice up, so the second gives false although
  // nothing else changed.
  EXPECT_FALSE(manager()->canNotifyDailyReward());

  EXPECT_FALSE(manager()->hasNotifySpinWheelKeys());
  EXPECT_FALSE(manager()->canNotifySpinWheel()) << "no keys";
  // The currency at index 1 is what the spin wheel takes as keys, and one of them is enough.
  manager()->UpdateCurrency(1, 1);
  // The earlier reading was false for want of keys and did not use up the notice. Only a reading
  // that returns true does.
  EXPECT_TRUE(manager()->canNotifySpinWheel()) << "the flag stayed down";
  EXPECT_FALSE(manager()->canNotifySpinWheel());
}

TEST_F(KelvoManagerScreensTest, AClaimedDailyRewardIsNotNotified) {
  Kelvora::GameSave::GameSaveManager* save = KelvoManager::gameSaveManager();
  ASSERT_NE(save, nullptr);
  // Claims straight through the save's player log, without opening the daily reward screen. The
  // notice has not been read yet in this test, so the claim alone must hold it back.
  save->GetPlayerLog().Claim();
  EXPECT_TRUE(manager()->hasDailyRewardClaimed());
  EXPECT_FALSE(manager()->canNotifyDailyReward());
}

}  // namespace
