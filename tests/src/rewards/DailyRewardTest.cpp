// The daily reward over its cycle: what each opening shows, the claims at both rates, the last
// slot's shop item, and the eighth claim starting the cycle again.
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

class DailyRewardTest : public RewardsTest {
 protected:
  Daily* OpenDaily() {
    manager()->ShowDailyReward([this] { ++callbacks; });
    world.RunSeconds(0.5f);
    return Find<Daily>();
  }
  // Marks and glows of the open screen as text: "M" marked, "G" glowing, "." neither.
  static std::string Marks(Daily* d) {
    std::string s;
    for (auto& slot : d->itemControllers)
      s += slot->claimMark->activeSelf() ? 'M' : slot->radient->activeSelf() ? 'G' : '.';
    return s;
  }
  // Claims through the screen's buttons and waits for the reward screen; its amount line.
  std::string Claim(bool doubled) {
    if (doubled) {
      EXPECT_TRUE(engine::ui::ClickButton("DailyReward/Content/Animating/Buttons/ExBackground/ClaimEx"));
      WatchVideo();
    } else {
      world.RunSeconds(2.5f);  // the normal button fades in first
      EXPECT_TRUE(engine::ui::ClickButton("DailyReward/Content/Animating/Buttons/Normal"));
    }
    world.RunSeconds(1.f);
    EXPECT_EQ(Find<Daily>(), nullptr);
    EXPECT_FALSE(manager()->isDailyRewardShowing);
    Reward* reward = Find<Reward>();
    return reward ? reward->rewardCount->text : "<no reward screen>";
  }
  void CloseReward() {
    if (Reward* r = Find<Reward>()) r->Close();
    world.RunFrames(1);
  }
  int callbacks = 0;
};

TEST_F(DailyRewardTest, ACycleOfSevenClaimsAndTheEighthFromTheStart) {
  // What each claim of the first cycle pays; the last day gives the first locked shop item.
  Kelvora::Shop::Item* ultra = shop().FindFirstLockedItem();
  ASSERT_TRUE(ultra);
  const auto& table = settings->dailyRewardSetting.rewardCurrencies;
  int claimed = 0;
  for (int day = 0; day < 7; ++day) {
    SCOPED_TRACE(day);
    today = "2026-01-0" + std::to_string(day + 1);
    Daily* d = OpenDaily();
    ASSERT_TRUE(d);
    EXPECT_EQ(Marks(d), std::string(day, 'M') + "G" + std::string(6 - day, '.'));
    EXPECT_EQ(d->currentIndex, day);
    EXPECT_TRUE(d->buttonsClaim->activeSelf());
    EXPECT_FALSE(d->labelClaimed->activeSelf());
    if (day < 6) {
      const int before = Balance(table[day].currencyIndex);
      const bool doubled = day == 1;
      const int amount = table[day].count * (doubled ? 2 : 1);
      EXPECT_EQ(Claim(doubled), "+" + std::to_string(amount));
      EXPECT_EQ(Balance(table[day].currencyIndex), before + amount);
    } else {
      EXPECT_EQ(d->ultraRewardItem, ultra);
      EXPECT_EQ(d->itemControllers[6]->itemCount->text, "1");
      EXPECT_EQ(d->itemControllers[6]->itemIcon->sprite, ultra->sprite);
      const int coins = Balance(0);
      EXPECT_EQ(Claim(true), "+1") << "the rate is not applied to an item";
      EXPECT_TRUE(ultra->unlocked());
      EXPECT_EQ(Balance(0), coins);
      ASSERT_EQ(log().ultraRewardClaimHistories.size(), 1u);
      EXPECT_EQ(log().ultraRewardClaimHistories[0].shopItemId, ultra->id);
      EXPECT_EQ(log().ultraRewardClaimHistories[0].shopCategoryName, ultra->category());
    }
    EXPECT_EQ(log().claimTimes, ++claimed);
    EXPECT_EQ(callbacks, day) << "the caller hears back when the reward screen closes";
    CloseReward();
    EXPECT_EQ(callbacks, day + 1);
  }

  // Reopened on the same day, twice: all marked, no glow, the claimed label, the item claimed.
  for (int again = 0; again < 2; ++again) {
    Daily* d = OpenDaily();
    ASSERT_TRUE(d);
    EXPECT_EQ(Marks(d), "MMMMMMM");
    EXPECT_FALSE(d->buttonsClaim->activeSelf());
    EXPECT_TRUE(d->labelClaimed->activeSelf());
    EXPECT_EQ(d->itemControllers[6]->itemIcon->sprite, ultra->sprite);
    EXPECT_EQ(d->itemControllers[6]->itemCount->text, "1");
    ASSERT_TRUE(engine::ui::ClickButton("DailyReward/Content/Animating/Close"));
    world.RunSeconds(1.f);
    EXPECT_EQ(Find<Daily>(), nullptr);
  }
  EXPECT_EQ(callbacks, 9);

  // The eighth claim is slot 0's again.
  today = "2026-01-08";
  Daily* d = OpenDaily();
  EXPECT_EQ(Marks(d), "G......");
  const int before = Balance(table[0].currencyIndex);
  EXPECT_EQ(Claim(false), "+" + std::to_string(table[0].count));
  EXPECT_EQ(Balance(table[0].currencyIndex), before + table[0].count);
  EXPECT_EQ(log().claimTimes, 8);
}

TEST_F(DailyRewardTest, TheLastSlotPaysCurrencyWhenNoItemIsLeftAndShowsWhatWasPaid) {
  settings->shopItems.clear();  // nothing left to unlock
  log().claimTimes = 6;
  Daily* d = OpenDaily();
  const auto& last = settings->dailyRewardSetting.rewardCurrencies[6];
  EXPECT_EQ(d->ultraRewardItem, nullptr);
  EXPECT_EQ(d->itemControllers[6]->itemCount->text, std::to_string(last.count));
  EXPECT_EQ(Claim(true), "+" + std::to_string(2 * last.count));
  CloseReward();
  d = OpenDaily();
  EXPECT_EQ(Marks(d), "MMMMMMM");
  EXPECT_EQ(d->itemControllers[6]->itemCount->text, std::to_string(last.count)) << "no item was claimed";
  EXPECT_EQ(d->itemControllers[6]->itemIcon->sprite, settings->currencies[static_cast<size_t>(last.currencyIndex)].icon);
}

TEST_F(DailyRewardTest, TheClaimButtonsAndTheEvent) {
  std::vector<int> events;
  Kelvora::Manager::GameEvent::DailyRewardClaimed.Add([&](int index) { events.push_back(index); });
  Daily* d = OpenDaily();
  auto* normal = d->buttonNormal->gameObject()->GetComponent<engine::ui::Button>();
  EXPECT_FLOAT_EQ(d->buttonNormal->alpha, 0.f);
  EXPECT_FALSE(normal->interactable);
  world.RunSeconds(1.9f);  // 2.4 s after opening
  EXPECT_FALSE(normal->interactable);
  world.RunSeconds(0.2f);
  EXPECT_TRUE(normal->interactable);
  EXPECT_FLOAT_EQ(d->buttonNormal->alpha, 1.f);
  EXPECT_TRUE(d->buttonExTween.IsPlaying());

  ASSERT_TRUE(engine::ui::ClickButton("DailyReward/Content/Animating/Buttons/Normal"));
  d->ClaimEx();  // while closing: nothing more
  EXPECT_TRUE(events.empty()) << "granted after the close";
  world.RunSeconds(1.f);
  EXPECT_EQ(events, std::vector<int>{0});
  EXPECT_EQ(log().claimTimes, 1);
  EXPECT_EQ(log().claimDate, today);
}

}  // namespace
}  // namespace rewards_test
