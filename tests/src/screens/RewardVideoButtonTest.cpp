/*
 * Checks a button that offers a rewarded video: whether it shows when enabled, and what a press
 * leads to. A scripted activity stands in for the platform and answers whether a video is ready
 * from a flag the tests set. A press goes through the ads manager, and the tests then report the
 * video's end to that manager by hand. The outcome is read from the toasts collected by the
 * fixture, the reward callback and the events sent to the activity.
 */
#include "screens/RewardVideoButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/platform/Activity.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "localization/LocalizationManager.h"
#include "services/AdsManager.h"
#include "widgets/ActiveWhenVideoAvailable.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;
using Kelvora::UI::ActiveWhenVideoAvailable;
using Kelvora::UI::RewardVideoButton;

// A booted central manager with one ad network and its texts; the activity answers whether a
// video is ready as `ready` says.
class RewardVideoButtonTest : public ::testing::Test {
 protected:
  // The answer about readiness is in place before the game boots, and the toast listener is added
  // after it. One network with one placement is enough for a video to be chosen.
  void SetUp() override {
    auto settings = std::make_shared<Kelvora::Manager::GameSettings>();
    Kelvora::Bridge::AdsData network;
    network.key = "net";
    network.rewardedVideoAds.weight = 1;
    network.rewardedVideoAds.adsIds = {"video-1"};
    settings->adsConfig.adsDatas.push_back(network);
    world.runtime().scenes().SetBuildList({
        {"Start", [settings] {
           auto* go = GameObject::Create("KelvoManager");
           go->SetActive(false);
           go->AddComponent<KelvoManager>()->gameSettings = settings;
           // The toasts are localized texts, so the manager needs this child.
           GameObject::Create("Localization", go->transform())->AddComponent<Kelvora::Localization::LocalizationManager>();
           go->SetActive(true);
         }},
        {"Main", [] {}},
    });
    // The handler reads the flag on each call, so a test can change it after the boot.
    activity().Handle("isRewardedVideoAdReady", [this](const engine::ActivityArgs&) { return ready; });
    world.runtime().LoadFirstScene(0);
    world.RunFrames(3);
    ASSERT_NE(KelvoManager::adsManager(), nullptr);
    ASSERT_NE(KelvoManager::localizationManager(), nullptr);
    GameEvent::ToastPoped.Add([this](std::string text) { toasts.push_back(text); });
  }

  engine::ScriptedActivity& activity() { return engine::testing::Activity(world); }

  /// A button whose target is its own object, with an optional replacement beside it.
  RewardVideoButton* MakeButton(bool invisibleWhenNoValid, bool withReplacement) {
    // Button and replacement are siblings under this row. If one were the parent of the other,
    // hiding it would hide both.
    GameObject* root = GameObject::Create("Row", nullptr, true);
    GameObject* go = GameObject::Create("VideoButton", root->transform(), true);
    // The button decides on enabling, so its fields are set while the object is off and the
    // decision falls when it is switched on below.
    go->SetActive(false);
    auto* b = go->AddComponent<RewardVideoButton>();
    // The target is the button's own object, so hiding the target switches the button off too.
    b->target = go;
    b->invisibleWhenNoValid = invisibleWhenNoValid;
    b->flag = "win";
    if (withReplacement) {
      replacement = GameObject::Create("NoVideo", root->transform(), true);
      b->objectWhenNoValid = replacement;
    }
    go->SetActive(true);
    return b;
  }
  /// The "rewardedVideo" records of this button with the given outcome.
  int CustomEvents(const std::string& success) {
    // The record is compared as exact text, so the order of the keys counts. For "true" it ends in
    // {"key":"success","value":"true"}]}.
    const std::string record = R"({"eventData":[{"key":"flag","value":"win"},{"key":"success","value":")" + success +
                               R"("}]})";
    int n = 0;
    // Each comparison adds 0 or 1. The argument count is tested first so that the two reads after
    // it stay in range.
    for (const auto& call : activity().CallsTo("customEvent"))
      n += call.args.size() == 2 && call.args[0].AsString() == "rewardedVideo" && call.args[1].AsString() == record;
    return n;
  }

  engine::testing::World world;
  bool ready = false;
  GameObject* replacement = nullptr;
  std::vector<std::string> toasts;
};

// With a video ready, the button shows whatever the other settings are. Without one,
// invisibleWhenNoValid hides both objects and wins over a replacement; otherwise a replacement
// takes the button's place, and with no replacement the button stays.
TEST_F(RewardVideoButtonTest, AvailabilityDecidedOnEnable) {
  struct Case {
    bool ready, invisible, withReplacement;
    bool buttonShown, replacementShown;
  } cases[] = {
      {true, true, false, true, false},   {true, false, false, true, false},
      {true, true, true, true, false},    {true, false, true, true, false},
      {false, true, false, false, false}, {false, false, false, true, false},
      {false, true, true, false, false},  {false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ready " << c.ready << " invisible " << c.invisible << " replacement "
                                      << c.withReplacement);
    ready = c.ready;
    // MakeButton() sets the replacement only when asked, so the one from the previous case is
    // dropped here.
    replacement = nullptr;
    RewardVideoButton* b = MakeButton(c.invisible, c.withReplacement);
    EXPECT_EQ(b->gameObject()->activeSelf(), c.buttonShown);
    if (replacement) {
      EXPECT_EQ(replacement->activeSelf(), c.replacementShown);
    }
  }
}

// Availability is looked at only on enabling. A video that becomes ready later does not bring the
// button back until some other code activates it.
TEST_F(RewardVideoButtonTest, AHiddenButtonStaysHiddenUntilEnabledAgain) {
  RewardVideoButton* b = MakeButton(true, false);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  ready = true;
  world.RunFrames(3);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  b->gameObject()->SetActive(true);  // as a screen showing the button again
  EXPECT_TRUE(b->gameObject()->activeSelf());
}

// The button is visible here although no video is ready, which is the only way a player can press
// it in that state.
TEST_F(RewardVideoButtonTest, APressWithoutAVideoToastsOnceAndInvokesNothing) {
  RewardVideoButton* b = MakeButton(false, false);
  int rewarded = 0;
  b->onRewarded.Add([&] { ++rewarded; });
  b->ButtonClicked();
  ASSERT_EQ(toasts.size(), 1u);
  // The expected text comes from the same localization manager, so the check does not depend on
  // the language.
  EXPECT_EQ(toasts[0], KelvoManager::localizationManager()->GetLocalizedValue("LOCALIZATION_KEY_NO_VIDEO"));
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(activity().CountCalls("showRewardedVideoAd"), 0);
  // The result event is for videos that were shown, so neither outcome may be recorded.
  EXPECT_EQ(CustomEvents("false") + CustomEvents("true"), 0);
}

// The order matters to a reward that looks at the records or leaves the screen: the event is sent
// first.
TEST_F(RewardVideoButtonTest, ACompletedVideoIsRecordedBeforeTheRewardRuns) {
  ready = true;
  RewardVideoButton* b = MakeButton(true, false);
  int recordedFirst = -1;
  // Counts the records from inside the reward. A 1 means the event was already sent, 0 that it
  // came too late, and -1 that the reward did not run.
  b->onRewarded.Add([&] { recordedFirst = CustomEvents("true"); });
  b->ButtonClicked();
  EXPECT_EQ(activity().CountCalls("showRewardedVideoAd"), 1);
  auto* ads = KelvoManager::adsManager();
  // The platform reports the reward first and the closing of the video after it, and the test
  // keeps that order.
  ads->OnRewardedVideoAdDidRewardUser("");
  ads->OnRewardedVideoAdDismissed("");
  EXPECT_EQ(recordedFirst, 1);
  EXPECT_TRUE(toasts.empty());
}

// A dismissal without a reward report before it counts as not finished. The reward is not given,
// but the player gets a toast and the failure is recorded.
TEST_F(RewardVideoButtonTest, AnUnfinishedVideoToastsAndRecordsAFailure) {
  ready = true;
  RewardVideoButton* b = MakeButton(true, false);
  int rewarded = 0;
  b->onRewarded.Add([&] { ++rewarded; });
  b->ButtonClicked();
  KelvoManager::adsManager()->OnRewardedVideoAdDismissed("");
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(CustomEvents("false"), 1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], KelvoManager::localizationManager()->GetLocalizedValue("LOCALIZATION_KEY_VIDEO_NOT_FINISH"));
}

TEST_F(RewardVideoButtonTest, NoToastWithoutAListener) {
  // This also removes the fixture's listener, so the event has no receiver when the button raises
  // it.
  GameEvent::ToastPoped.Clear();
  RewardVideoButton* b = MakeButton(false, false);
  b->ButtonClicked();  // nothing to see, nothing breaks
  EXPECT_TRUE(toasts.empty());
}

// Whether the badge under an offer is shown once the offer is activated.
bool BadgeShownOnEnable() {
  GameObject* go = GameObject::Create("Offer");
  // The target is set while the offer is off, because the component looks for a video when it is
  // enabled.
  go->SetActive(false);
  auto* a = go->AddComponent<ActiveWhenVideoAvailable>();
  GameObject* badge = GameObject::Create("Badge", go->transform());
  a->target = badge;
  go->SetActive(true);
  // Reads the badge's own switch, which does not depend on whether its parent is active.
  return badge->activeSelf();
}

// A new offer is made for each answer, so the second result does not depend on the first.
TEST_F(RewardVideoButtonTest, ActiveWhenVideoAvailableFollowsReadinessOnEnable) {
  for (bool r : {true, false}) {
    ready = r;
    EXPECT_EQ(BadgeShownOnEnable(), r);
  }
}

// This world has no central manager and so no ads manager to ask. The badge must then be hidden,
// not left as it was.
TEST(ActiveWhenVideoAvailableWithoutAdsTest, HidesItsTarget) {
  engine::testing::World world;
  EXPECT_FALSE(BadgeShownOnEnable());
}

}  // namespace
