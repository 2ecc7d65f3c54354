// The central manager's reward-screen operations through to the shipped screens: one screen of a
// kind at a time, the kind's flag down once that screen is gone, the caller's callback once it has
// closed, and a fresh screen on the next request.
#include "rewards/DailyRewardButton.h"
#include "rewards/SpinWheelButton.h"
#include "engine/platform/Device.h"
#include "engine/ui/Layout.h"
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

using Kelvora::Manager::KelvoManager;
using Callback = std::function<void()>;

// One row for each way to open a screen, so that a single loop can put them all through the same
// steps.
struct Operation {
  const char* name;
  std::function<void(KelvoManager&, Callback)> show;
  // A pointer to the member, read as m.*flag, lets each row name its own flag on the same manager.
  bool KelvoManager::*flag;
  std::function<size_t()> screens;
  // Path of the button that closes the screen, starting at the screen's own root object.
  const char* closeButton;
};

template <class T>
size_t Count() {
  return engine::GameObject::FindObjectsOfType<T>().size();
}

TEST_F(RewardsTest, EachOperationShowsOneScreenAndCallsBackOnceItHasClosed) {
  // The two ShowRewardScreen rows share a flag, a screen type and a button, because both overloads
  // open the same kind of screen.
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
    // The refused count belongs to the second request. It must stay 0 even after the first screen
    // closes, which shows that the request is dropped and not queued.
    int called = 0, refused = 0;
    op.show(m, [&] { ++called; });
    EXPECT_TRUE(m.*op.flag);
    // No frame has run since the first request, so the flag has to go up within the call itself
    // for this one to be refused.
    op.show(m, [&] { ++refused; });
    world.RunSeconds(0.5f);
    EXPECT_EQ(op.screens(), 1u) << "the second request is dropped";

    ASSERT_TRUE(engine::ui::ClickButton(op.closeButton));
    // A second is enough for each kind to finish closing, after which the callback, the flag and
    // the screen count are checked together.
    world.RunSeconds(1.f);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(m.*op.flag);
    EXPECT_EQ(op.screens(), 0u);

    // A null callback is a valid request, and closing such a screen must still bring the flag
    // down.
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
  // The components' methods are called directly. Neither screen is closed before the other opens,
  // so both must show together: the flags block only a second screen of the same kind.
  host->AddComponent<Kelvora::UI::DailyRewardButton>()->ShowDailyReward();
  host->AddComponent<Kelvora::UI::SpinWheelButton>()->ShowSpinWheel();
  world.RunSeconds(0.5f);
  EXPECT_TRUE(manager()->isDailyRewardShowing);
  EXPECT_TRUE(manager()->isSpinWheelShowing);
  EXPECT_EQ(Count<Daily>(), 1u);
  EXPECT_EQ(Count<Spin>(), 1u);
}

// The base screen's close button, on screens with a panel: on the panel's top-right corner, on
// the screen, and drawn over the panel.
TEST_F(RewardsTest, TheCloseButtonSitsOnThePanelCorner) {
  engine::Device::SetScreenSize(540, 960);
  const std::pair<const char*, std::function<void()>> screens[] = {
      {"DailyReward", [] { manager()->ShowDailyReward(nullptr); }},
      {"SpinWheel", [] { manager()->ShowSpinWheel(nullptr); }},
      {"ConfirmReview", [] { manager()->ShowConfirmReview([](bool) {}); }},
  };
  for (const auto& [name, show] : screens) {
    SCOPED_TRACE(name);
    show();
    world.RunSeconds(0.5f);
    // The name in the table is also the name of the screen's root object under the manager's
    // canvas, and the paths are built from it.
    engine::Transform* animating = manager()->UICanvas->transform()->Find(std::string(name) + "/Content/Animating");
    ASSERT_TRUE(animating);
    engine::Transform* close = animating->Find("Close");
    engine::Transform* panel = animating->Find("Panel");
    ASSERT_TRUE(close && panel);
    // Children are drawn in order, so the button has to be the last one to lie over the panel.
    EXPECT_EQ(close, animating->GetChild(animating->childCount() - 1)) << "drawn last";
    auto c = engine::ui::ScreenRect(close->gameObject()->rectTransform());
    auto p = engine::ui::ScreenRect(panel->gameObject()->rectTransform());
    ASSERT_TRUE(c && p);
    EXPECT_TRUE(p->Contains(c->center())) << "on the panel";
    // The panel's max is its top-right corner, as y grows upwards. The button's centre must lie
    // within one button width of it.
    EXPECT_LT(glm::distance(c->center(), p->max()), c->width) << "at its top-right corner";
    // With both its min and max corners inside the 540 by 960 screen, the whole button is visible.
    EXPECT_TRUE((engine::Rect{0, 0, 540, 960}.Contains(c->min()) && engine::Rect{0, 0, 540, 960}.Contains(c->max())));
    // Clicking shows that the button works where it sits, and clears the screen away before the
    // next one opens.
    ASSERT_TRUE(engine::ui::ClickButton(std::string(name) + "/Content/Animating/Close"));
    world.RunSeconds(1.f);
  }
}

}  // namespace
}  // namespace rewards_test
