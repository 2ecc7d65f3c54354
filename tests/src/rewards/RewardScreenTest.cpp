// The reward screen: the amount line, the box animation's timing on game time, the total label
// made at its end, and closing at any moment.
#include "src/rewards/RewardsFixture.h"
#include "widgets/CurrencyLabel.h"

namespace rewards_test {
namespace {

// The sign is put before the number whatever it is, so 0 reads "+0" and -5 reads "+-5".
TEST_F(RewardsTest, TheAmountLineShowsThePlusSignBeforeAnyCount) {
  for (int count : {0, -5, 25}) {
    SCOPED_TRACE(count);
    manager()->ShowRewardScreen(0, count, nullptr);
    Reward* screen = Find<Reward>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->rewardCount->text, "+" + std::to_string(count));
    EXPECT_EQ(screen->rewardIcon->sprite, settings->currencies[0].icon);
    // The next request is refused while a reward screen shows, so each count closes its own
    // screen. The frame after that lets the closed screen go before Find looks for the new one.
    screen->Close();
    world.RunFrames(1);
  }
}

TEST_F(RewardsTest, TheTotalLabelComesWithTheEndOfTheAnimation) {
  SetBalance(100, 0);
  // As the spin wheel does: the screen first, then the credit.
  manager()->ShowRewardScreen(0, 50, nullptr);
  // The balance goes from 100 to 150 after the screen has opened. The "150" expected below
  // therefore holds only if the total is read when the label is made, not when the screen opens.
  manager()->UpdateCurrency(50, 0);
  Reward* screen = Find<Reward>();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->boxClose->gameObject()->activeSelf());
  EXPECT_FALSE(screen->boxOpen->gameObject()->activeSelf());

  world.RunSeconds(0.45f);  // the 0.4 s shake has ended
  EXPECT_FALSE(screen->boxClose->gameObject()->activeSelf());
  EXPECT_TRUE(screen->boxOpen->gameObject()->activeSelf());
  EXPECT_NEAR(std::fmod(screen->boxClose->localEulerAngles().z + 360.f, 360.f), 0, 0.01f) << "back at the start angle";
  // The label must be missing at 0.45 + 1.4 = 1.85 s and present at 1.95 s, which pins the end of
  // the animation between the two.
  world.RunSeconds(1.4f);  // 1.85 s
  EXPECT_EQ(screen->GetComponentInChildren<Kelvora::Currency::UI::CurrencyLabel>(true), nullptr);
  EXPECT_LT(screen->rewardObject->alpha, 1.f);
  world.RunSeconds(0.1f);  // 1.95 s
  auto* label = screen->GetComponentInChildren<Kelvora::Currency::UI::CurrencyLabel>(true);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->gameObject()->transform()->parent(), screen->transform());
  EXPECT_EQ(TextOf(label->gameObject()), "150");
  EXPECT_FLOAT_EQ(screen->rewardObject->alpha, 1.f);
  EXPECT_FLOAT_EQ(screen->rewardObject->gameObject()->rectTransform()->anchoredPosition.y, 100.f);

  // The burst fades to half and keeps turning at 10 degrees a second.
  const float before = screen->gradient->transform()->localEulerAngles().z;
  world.RunSeconds(1.f);
  EXPECT_FLOAT_EQ(screen->gradient->color.a, 0.5f);
  // Adding 360 before the remainder keeps the difference right when the angle wraps: from 355 to 5
  // gives 5 - 355 + 360 = 10.
  const float turned = std::fmod(screen->gradient->transform()->localEulerAngles().z - before + 360.f, 360.f);
  EXPECT_NEAR(turned, 10.f, 0.5f);
}

TEST_F(RewardsTest, TheAnimationRunsOnGameTime) {
  engine::Time::timeScale = 0.5f;
  manager()->ShowRewardScreen(0, 5, nullptr);
  Reward* screen = Find<Reward>();
  world.RunSeconds(0.6f);  // 0.3 s of game time: still shaking
  EXPECT_TRUE(screen->boxClose->gameObject()->activeSelf());
  // One second in all is 0.5 s of game time at half speed, past the 0.4 s shake.
  world.RunSeconds(0.4f);
  EXPECT_FALSE(screen->boxClose->gameObject()->activeSelf());
  // The scale is static and not part of the fixture, so it is put back for the tests that run
  // after this one.
  engine::Time::timeScale = 1;
}

TEST_F(RewardsTest, ClosingEarlyRunsTheCallbackAtOnceAndEndsTheScreen) {
  int called = 0;
  auto icon = engine::Assets::Load<engine::Sprite>("rewards/Coin");
  // Given a sprite instead of a currency index, the manager shows that sprite as the preview
  // picture.
  manager()->ShowRewardScreen(icon, 1, [&] { ++called; });
  Reward* screen = Find<Reward>();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->rewardCount->text, "+1");
  EXPECT_EQ(screen->rewardPreview->sprite, icon);
  // Half a second is past the shake but well before the total label, so the click lands in the
  // middle of the animation.
  world.RunSeconds(0.5f);
  ASSERT_TRUE(engine::ui::ClickButton("RewardScreen/Content/Animating/Collect"));
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(manager()->isRewardScreenShowing) << "another reward screen may come";
  screen->Close();
  EXPECT_EQ(called, 1) << "a second close does nothing";
  world.RunFrames(1);
  EXPECT_EQ(Find<Reward>(), nullptr);
  // Two more seconds would have covered the rest of the animation, so a callback still tied to its
  // end would show up here as a second call.
  world.RunSeconds(2.f);
  EXPECT_EQ(called, 1);
}

TEST_F(RewardsTest, ANullPreviewKeepsTheTemplatePicture) {
  // The screen is opened directly so that ShowReward can be given an icon together with a null
  // preview. The picture then stays the Glow sprite set in the template.
  auto opened = manager()->screens().Open<Reward>(settings->rewardScreenPrefab);
  ASSERT_TRUE(opened.controller);
  opened.controller->ShowReward(engine::Assets::Load<engine::Sprite>("rewards/Key"), 2, nullptr, nullptr);
  Reward* screen = Find<Reward>();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->rewardPreview->sprite, engine::Assets::Load<engine::Sprite>("rewards/Glow"));
  EXPECT_EQ(screen->rewardCount->text, "+2");
}

}  // namespace
}  // namespace rewards_test
