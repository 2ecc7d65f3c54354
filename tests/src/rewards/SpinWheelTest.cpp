// The spin wheel: weighted picks, where the wheel comes to rest for each slot, paying with a
// ticket and the button switch, and the ultra slot's shop item.
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

class SpinWheelTest : public RewardsTest {
 protected:
  Spin* OpenWheel() {
    manager()->ShowSpinWheel(nullptr);
    // Runs the opening for half a second, so that the slots are filled and the buttons can be
    // clicked when the wheel is returned.
    world.RunSeconds(0.5f);
    return Find<Spin>();
  }
  // Only `index` can be picked.
  void OnlyWeight(int index) {
    // With every other weight at 0, any positive weight makes the pick certain. The table is read
    // when a spin starts, so this also works on a wheel that is already open.
    for (auto& r : settings->spinWheelSetting.rewardCurrencies) r.weight = 0;
    settings->spinWheelSetting.rewardCurrencies[static_cast<size_t>(index)].weight = 7;
  }
  // std::fmod keeps the sign of its first argument, so 720 is added first to bring negative angles
  // into 0 to 360: -157.5 becomes 202.5.
  static float Angle(engine::Transform* t) { return std::fmod(t->localEulerAngles().z + 720.f, 360.f); }
  static float Turn(float a) { return std::fmod(a + 720.f, 360.f); }
  void CloseReward() {
    // Does nothing if no reward screen is open. The frame afterwards lets the closed screen go, so
    // that a later Find cannot return it.
    if (Reward* r = Find<Reward>()) r->Close();
    world.RunFrames(1);
  }
};

TEST_F(SpinWheelTest, TheWeightedPick) {
  using Entry = Kelvora::Manager::SpinRewardCurrency;
  auto entry = [](int weight) {
    Entry e;
    e.weight = weight;
    return e;
  };
  // With no weight to share out, or no entries at all, the pick is -1 and not a slot.
  EXPECT_EQ(Spin::FindItemByWeight({entry(0), entry(0)}), -1);
  EXPECT_EQ(Spin::FindItemByWeight({}), -1);
  // The pick is random, so a single success would prove little. Fifty in a row show that entries
  // of weight 0 are passed over on both sides.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Spin::FindItemByWeight({entry(0), entry(0), entry(3), entry(0)}), 2);
  std::vector<int> hits(3);
  // Weights 1, 0 and 2 should give the last entry about 2000 of the 3000 picks. The tolerance of
  // 0.05 accepts 1850 to 2150.
  for (int i = 0; i < 3000; ++i) ++hits[static_cast<size_t>(Spin::FindItemByWeight({entry(1), entry(0), entry(2)}))];
  EXPECT_EQ(hits[1], 0);
  EXPECT_NEAR(hits[2] / 3000.0, 2 / 3.0, 0.05);
}

TEST_F(SpinWheelTest, TheWheelRestsWithThePickedSlotUnderThePointer) {
  // With the ultra item off, slot 7 pays its currency like the others and can go through the same
  // checks.
  settings->spinWheelSetting.ultraRewardFromShopItems = false;
  Spin* wheel = OpenWheel();
  ASSERT_TRUE(wheel);
  ASSERT_EQ(wheel->items.size(), 8u);
  engine::Transform* root = wheel->wheelRoot.get();
  const auto& table = settings->spinWheelSetting.rewardCurrencies;
  float rest = Angle(root);
  // The wheel is not reset between spins, so each slot is reached from a different resting angle.
  // Slot 3 comes twice, from two different starts.
  for (int index : {3, 0, 1, 2, 4, 5, 6, 7, 3}) {
    SCOPED_TRACE(index);
    OnlyWeight(index);
    // Slots may pay the same currency, so the balance is read again before each spin.
    const int before = Balance(table[static_cast<size_t>(index)].currencyIndex);
    // DoSpin starts the turn without taking a ticket, so the balance changes by the prize alone.
    wheel->DoSpin();
    world.RunFrames(1);
    // The turn starts from where the last one ended, out-quartic over 5.5 s.
    const float target = Spin::TargetAngle(index);
    // One frame of 1/60 s is about 0.003 of the 5.5 s turn, which the easing turns into about
    // 0.012 of the way to the target.
    const float t = 1.f / 60.f / Spin::kSpinSeconds;
    const float eased = 1 - std::pow(1 - t, 4.f);
    // The step is worked out on the target as given, and only the result is wrapped, because the
    // target may lie outside 0 to 360.
    EXPECT_NEAR(Turn(rest + (target - rest) * eased), Angle(root), 0.05f);
    EXPECT_FALSE(wheel->ButtonWithVideo->interactable);
    EXPECT_FALSE(wheel->ButtonWithTicket->interactable);
    // With the frame already run this makes about 5.42 s, just short of the end. The next 0.2 s
    // carries the wheel past 5.5 s.
    world.RunSeconds(5.4f);
    EXPECT_EQ(Find<Reward>(), nullptr) << "still turning";
    world.RunSeconds(0.2f);
    rest = Angle(root);
    // Eight slots stand 45 degrees apart. Slot 3 rests at 157.5 - 135 = 22.5, and slot 7 at
    // -157.5, which wraps to 202.5.
    EXPECT_NEAR(rest, Turn(157.5f - 45.f * static_cast<float>(index)), 0.01f);
    // The slot, turned with the wheel, stands straight above its centre, under the pointer.
    const glm::vec2 at = wheel->items[static_cast<size_t>(index)]->rectTransform()->anchoredPosition;
    const float a = glm::radians(rest);
    // This is the slot's position rotated by the resting angle. An x near 0 puts it on the
    // vertical line through the centre, and the y checked next puts it above the centre and not
    // below.
    EXPECT_NEAR(at.x * std::cos(a) - at.y * std::sin(a), 0.f, 0.5f);
    EXPECT_GT(at.x * std::sin(a) + at.y * std::cos(a), 100.f);
    EXPECT_TRUE(wheel->ButtonWithTicket->interactable);
    Reward* reward = Find<Reward>();
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->rewardCount->text, "+" + std::to_string(table[static_cast<size_t>(index)].count));
    EXPECT_EQ(Balance(table[static_cast<size_t>(index)].currencyIndex), before + table[static_cast<size_t>(index)].count);
    EXPECT_EQ(TextOf(wheel->items[static_cast<size_t>(index)].get()), std::to_string(table[static_cast<size_t>(index)].count));
    CloseReward();
  }
}

TEST_F(SpinWheelTest, TheLastTicketPaysForASpinAndTheVideoButtonTakesOver) {
  SetBalance(1, 1);
  OnlyWeight(0);
  Spin* wheel = OpenWheel();
  EXPECT_TRUE(wheel->ButtonWithTicket->gameObject()->activeSelf());
  EXPECT_FALSE(wheel->ButtonWithVideo->gameObject()->activeSelf());
  ASSERT_TRUE(engine::ui::ClickButton("SpinWheel/Content/Animating/SpinTicket"));
  // The ticket is taken in the click itself, before any frame has run.
  EXPECT_EQ(Balance(1), 0);
  EXPECT_FALSE(wheel->ButtonWithTicket->gameObject()->activeSelf());
  EXPECT_TRUE(wheel->ButtonWithVideo->gameObject()->activeSelf());
  wheel->Spin();  // a second press before the spin has started
  EXPECT_EQ(Balance(1), 0);
  // Read after the ticket is paid and before the prize, so the difference later is exactly what
  // slot 0 pays.
  const int coins = Balance(0);
  world.RunSeconds(5.6f);
  EXPECT_EQ(Balance(0), coins + settings->spinWheelSetting.rewardCurrencies[0].count) << "the spin completes";
  CloseReward();
  // No frame runs between the credit and the checks, so the buttons must switch on the balance
  // change itself.
  manager()->UpdateCurrency(2, 1);  // keys won elsewhere bring the ticket button back
  EXPECT_TRUE(wheel->ButtonWithTicket->gameObject()->activeSelf());
  EXPECT_FALSE(wheel->ButtonWithVideo->gameObject()->activeSelf());
}

TEST_F(SpinWheelTest, WithoutTicketsAWatchedVideoSpins) {
  SetBalance(0, 1);
  OnlyWeight(0);
  Spin* wheel = OpenWheel();
  // The click only asks for the video. The spin needs the messages sent by WatchVideo and then a
  // frame.
  ASSERT_TRUE(engine::ui::ClickButton("SpinWheel/Content/Animating/SpinVideo"));
  EXPECT_FALSE(wheel->spinning()) << "not before the video has been watched";
  WatchVideo();
  world.RunFrames(1);
  EXPECT_TRUE(wheel->spinning());
  EXPECT_EQ(Balance(1), 0) << "no ticket spent";
}

TEST_F(SpinWheelTest, TheUltraSlotUnlocksItsItemAndOffersTheNext) {
  settings->spinWheelSetting.ultraRewardFromShopItems = true;
  OnlyWeight(7);
  Spin* wheel = OpenWheel();
  Kelvora::Shop::Item* first = shop().FindFirstLockedItem();
  ASSERT_TRUE(first);
  EXPECT_EQ(wheel->ultraRewardItem, first);
  // A slot that offers an item shows 1 in place of its currency count.
  EXPECT_EQ(TextOf(wheel->items[7].get()), "1");
  const int coins = Balance(0);
  wheel->DoSpin();
  world.RunSeconds(5.6f);
  EXPECT_TRUE(first->unlocked());
  // The item takes the place of the slot's currency, so the coins stay as they were.
  EXPECT_EQ(Balance(0), coins);
  Reward* reward = Find<Reward>();
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward->rewardCount->text, "+1");
  EXPECT_EQ(reward->rewardIcon->sprite, first->sprite);
  EXPECT_EQ(wheel->ultraRewardItem, first) << "refilled only once the reward screen closes";
  CloseReward();
  Kelvora::Shop::Item* next = shop().FindFirstLockedItem();
  ASSERT_TRUE(next);
  EXPECT_NE(next, first);
  EXPECT_EQ(wheel->ultraRewardItem, next);

  // With nothing left to unlock the slot pays its currency.
  settings->shopItems.clear();
  // The slot was refilled with the next item before the list was emptied, so this spin still wins
  // that item. Only the refill after its reward screen closes finds nothing and falls back to the
  // currency and its count.
  wheel->DoSpin();
  world.RunSeconds(5.6f);
  const auto& last = settings->spinWheelSetting.rewardCurrencies[7];
  EXPECT_EQ(Find<Reward>()->rewardCount->text, "+1") << "the item shown when the spin began";
  CloseReward();
  EXPECT_EQ(wheel->ultraRewardItem, nullptr);
  EXPECT_EQ(TextOf(wheel->items[7].get()), std::to_string(last.count));
}

TEST_F(SpinWheelTest, ClosingRunsTheCallbackAndDismisses) {
  int called = 0;
  manager()->ShowSpinWheel([&] { ++called; });
  world.RunSeconds(0.5f);
  ASSERT_TRUE(engine::ui::ClickButton("SpinWheel/Content/Animating/Close"));
  // Gives the screen time to finish closing. The callback must have run exactly once by then, with
  // the flag down and the screen gone.
  world.RunSeconds(1.f);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(manager()->isSpinWheelShowing);
  EXPECT_EQ(Find<Spin>(), nullptr);
}

}  // namespace
}  // namespace rewards_test
