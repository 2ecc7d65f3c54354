/*
 * Checks that setting up the switcher shows the object that belongs to a payment method and hides
 * the other. One switcher is set up several times in a row, so each case also starts from what the
 * case before left visible.
 */
#include "screens/PaymentMethodSwitcher.h"

#include <gtest/gtest.h>

#include "engine/testing/World.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::PaymentConfig;
using Kelvora::Manager::PaymentMethod;
using Kelvora::UI::PaymentMethodSwitcher;

TEST(PaymentMethodSwitcherTest, ShowsThePartOfTheMethod) {
  engine::testing::World world;
  auto* go = GameObject::Create("Skip");
  auto* s = go->AddComponent<PaymentMethodSwitcher>();
  GameObject* video = GameObject::Create("Video", go->transform());
  GameObject* coins = GameObject::Create("Coins", go->transform());
  s->unlockWithRewardedVideoRoot = video;
  s->unlockWithGameCurrencyRoot = coins;
  struct Case {
    PaymentMethod method;
    // Expected state of each part after the setup. The value 7 is neither of the two methods, and
    // both parts must then be hidden.
    bool video, coins;
  } cases[] = {
      {PaymentMethod::REWARDED_VIDEO, true, false},
      {PaymentMethod::GAME_CURRENCY, false, true},  // hides the video part shown before
      {static_cast<PaymentMethod>(7), false, false},
      {PaymentMethod::REWARDED_VIDEO, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    PaymentConfig config;
    config.paymentMethod = c.method;
    s->Setup(config);
    EXPECT_EQ(video->activeSelf(), c.video);
    EXPECT_EQ(coins->activeSelf(), c.coins);
  }
  // With the coins part gone, the setup must still get through and leave the video part visible.
  s->unlockWithGameCurrencyRoot = nullptr;
  s->Setup(PaymentConfig{});  // a missing part is skipped
  EXPECT_TRUE(video->activeSelf());
}

}  // namespace
