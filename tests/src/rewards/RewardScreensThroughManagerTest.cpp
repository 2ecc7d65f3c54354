// The central manager's reward-screen operations through to the shipped screens: one screen of a
// kind at a time, the kind's flag down once that screen is gone, the caller's callback once it has
// closed, and a fresh screen on the next request.
#include "rewards/DailyRewardButton.h"
#include "rewards/SpinWheelButton.h"
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

using Kelvora::Manager::KelvoManager;
using Callback = std::function<void()>;

struct Operation {
  const char* name;
  std::function<void(KelvoManager&, Callback)> show;
  bool KelvoManager::*flag;
  std::function<size_t()> screens;
  const char* closeButton;
};

template <class T>
size_t Count() {
  return engine::GameObject::FindObjectsOfType<T>().size();
}

TEST_F(RewardsTest, EachOperationShowsOneScreenAndCallsBackOnceItHasClosed) {
  const Operation operations[] = {
      {"ShowDailyReward", [](KelvoManager& m, Callback cb) { m.ShowDailyReward(std::move(cb)); },
       &KelvoManager::isDailyRewardShowing, Count<Daily>, "DailyReward/Content/Animating/Close"},
      {"ShowSpinWheel", [](KelvoManager& m, Callback cb) { m.ShowSpinWheel(std::move(cb)); },
       &KelvoManager::isSpinWheelShowing, Count<Spin>, "SpinWheel/Content/Animating/Close"},
      {"ShowRewardScreen(icon)",
       [](KelvoManager& m, Callback cb) { m.ShowRewardScreen(engine::Assets::Load<engine::Sprite>("rewards/Key"), 1, std::move(cb)); },
       &KelvoManager::isRewardScreenShowing, Count<Reward>, "RewardScreen/Content/Animating/Collect"},
      {"ShowRewardScreen(currency)", [](KelvoManager& m, Callback cb) { m.ShowRewardScreen(0, 5, std::move(cb)); },
       &KelvoManager::isRewardScreenShowing, Count<Reward>, "RewardScreen/Content/Animating/Collect"},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    KelvoManager& m = *manager();
    int called = 0, refused = 0;
    op.show(m, [&] { ++called; });
    EXPECT_TRUE(m.*op.flag);
    op.show(m, [&] { ++refused; });
    world.RunSeconds(0.5f);
    EXPECT_EQ(op.screens(), 1u) << "the second request is dropped";

    ASSERT_TRUE(engine::ui::ClickButton(op.closeButton));
    world.RunSeconds(1.f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(m.*op.flag);
    EXPECT_EQ(op.screens(), 0u);

    op.show(m, nullptr);
    world.RunSeconds(0.5f);
    EXPECT_EQ(op.screens(), 1u) << "a new screen once the last has gone";
    ASSERT_TRUE(engine::ui::ClickButton(op.closeButton));
    world.RunSeconds(1.f);
    EXPECT_FALSE(m.*op.flag);
  }
}

TEST_F(RewardsTest, TheMenuButtonsOpenTheirScreensThroughTheManager) {
  auto* host = engine::GameObject::Create("Buttons");
  host->AddComponent<Kelvora::UI::DailyRewardButton>()->ShowDailyReward();
  host->AddComponent<Kelvora::UI::SpinWheelButton>()->ShowSpinWheel();
  world.RunSeconds(0.5f);
  EXPECT_TRUE(manager()->isDailyRewardShowing);
  EXPECT_TRUE(manager()->isSpinWheelShowing);
  EXPECT_EQ(Count<Daily>(), 1u);
  EXPECT_EQ(Count<Spin>(), 1u);
}

}  // namespace
}  // namespace rewards_test
