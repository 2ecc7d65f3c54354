/*
 * Checks when a button's notable dot is shown or hidden, by changing the state a marker looks at
 * and reading the dot's own active flag. MakeMarker wires the dot but leaves activation to the
 * test, so fields such as the currency index can be set first. The markers react within the call
 * that raises an event, so no frames are run.
 */
#include <string>

#include "persistence/GameSave.h"
#include "persistence/GameSaveManager.h"
#include "widgets/NotableMarker.h"
#include "widgets/NotableMarkerCurrency.h"
#include "widgets/NotableMarkerDailyReward.h"
#include "src/widgets/WidgetFixture.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;
using namespace Kelvora::UI;

class MarkerTest : public WidgetTest {
 protected:
  template <class T>
  T* MakeMarker() {
    auto* m = Make<T>("Button");
    dot = GameObject::Create("Dot", m->transform(), true);
    m->marker = dot;
    return m;
  }
  GameObject* dot = nullptr;
};

TEST_F(MarkerTest, TheBaseMarkerAlwaysHides) {
  MakeMarker<NotableMarker>()->gameObject()->SetActive(true);
  EXPECT_FALSE(dot->activeSelf());
}

TEST_F(MarkerTest, CurrencyMarkerFollowsItsOwnBalance) {
  auto* m = MakeMarker<NotableMarkerCurrency>();
  m->currencyIndex = 1;
  m->gameObject()->SetActive(true);
  EXPECT_FALSE(dot->activeSelf());
  manager()->UpdateCurrency(1, 1);
  EXPECT_TRUE(dot->activeSelf());
  // A marker that took the amount without comparing the index would see -1 here and hide the dot.
  manager()->UpdateCurrency(-1, 0);  // another currency: not looked at
  EXPECT_TRUE(dot->activeSelf());
  manager()->ConsumeCurrency(1, 1);
  EXPECT_FALSE(dot->activeSelf());
  // Disabled, it misses the change and catches up when enabled again.
  m->SetEnabled(false);
  manager()->UpdateCurrency(3, 1);
  EXPECT_FALSE(dot->activeSelf());
  m->SetEnabled(true);
  EXPECT_TRUE(dot->activeSelf());
}

TEST_F(MarkerTest, DailyRewardMarkerShowsUntilTodaysClaim) {
  auto* m = MakeMarker<NotableMarkerDailyReward>();
  m->gameObject()->SetActive(true);
  EXPECT_TRUE(dot->activeSelf());
  // Claiming only changes the player log and raises no event, so the marker has no cause to look
  // again yet.
  KelvoManager::gameSaveManager()->gameSave->playerLog().Claim();
  EXPECT_TRUE(dot->activeSelf());  // until the claim is announced
  GameEvent::DailyRewardClaimed.Invoke(0);
  EXPECT_FALSE(dot->activeSelf());
}

// A plain test with its own world, because the widget fixture would bring the manager along.
TEST(MarkerWithoutManagerTest, NothingIsNotable) {
  engine::testing::World world;
  auto* go = GameObject::Create("Button");
  go->SetActive(false);
  auto* m = go->AddComponent<NotableMarkerDailyReward>();
  GameObject* dot = GameObject::Create("Dot", go->transform());
  m->marker = dot;
  go->SetActive(true);
  EXPECT_FALSE(dot->activeSelf());
}

}  // namespace
