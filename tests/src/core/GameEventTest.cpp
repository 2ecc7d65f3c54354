/*
 * Checks how listeners join and leave the game's event bus. The events are shared by the whole
 * process, so a subscription left behind would reach into later tests; each test therefore removes
 * what it added, and the first two confirm that the event is empty. A component listener
 * subscribes when enabled and unsubscribes when disabled, while plain functions are removed by the
 * handle that Add() returned.
 */
#include "core/GameEvent.h"

#include <gtest/gtest.h>

#include "engine/reflect/Describe.h"
#include "engine/testing/World.h"

namespace {

using Kelvora::Manager::GameEvent;

// Subscribes while enabled, as every listener of the bus does.
struct Listener : engine::Component {
  KV_COMPONENT(Listener)
 public:
  int balance = 0, index = -1, calls = 0;
  void OnEnable() override { GameEvent::CurrencyUpdated.Add(this, &Listener::OnCurrency); }
  void OnDisable() override { GameEvent::CurrencyUpdated.Remove(this, &Listener::OnCurrency); }
  void OnCurrency(int b, int i) {
    balance = b;
    index = i;
    ++calls;
  }
};
KV_DESCRIBE(Listener, "test.Listener", engine::Component) {}

TEST(GameEventTest, ListenersFollowTheirEnabledState) {
  engine::testing::World world;
  GameEvent::CurrencyUpdated.Invoke(5, 0);  // nobody listens: nothing happens
  auto* l = engine::GameObject::Create("l")->AddComponent<Listener>();
  l->SetEnabled(false);
  l->SetEnabled(true);
  l->gameObject()->SetActive(false);
  l->gameObject()->SetActive(true);
  GameEvent::CurrencyUpdated.Invoke(12, 1);
  // Both ways of switching off and on, by component and by object, were used above. One call
  // proves that each round removed its subscription before adding it again.
  EXPECT_EQ(l->calls, 1);
  EXPECT_EQ(l->balance, 12);
  EXPECT_EQ(l->index, 1);
  l->SetEnabled(false);
  GameEvent::CurrencyUpdated.Invoke(1, 1);
  EXPECT_EQ(l->calls, 1);
  engine::Destroy(l->gameObject());
  // Destruction is completed in the frame, so the event is looked at only after it.
  world.RunFrames(1);
  EXPECT_TRUE(GameEvent::CurrencyUpdated.empty());
}

TEST(GameEventTest, SameHandlerTwiceIsCalledTwiceAndRemovedOneAtATime) {
  engine::testing::World world;
  auto* l = engine::GameObject::Create("l")->AddComponent<Listener>();
  // Adding the component has already enabled it once, so the handler is now in the list twice.
  l->OnEnable();  // a second subscription of the same handler
  GameEvent::CurrencyUpdated.Invoke(7, 0);
  EXPECT_EQ(l->calls, 2);
  l->OnDisable();
  GameEvent::CurrencyUpdated.Invoke(8, 0);
  // One of the two subscriptions is left, so the count goes from 2 to 3 and not to 4.
  EXPECT_EQ(l->calls, 3);
  // Destroying the listener disables it once more, which takes out the remaining subscription.
  engine::Destroy(l->gameObject());
  world.RunFrames(1);
  EXPECT_TRUE(GameEvent::CurrencyUpdated.empty());
}

TEST(GameEventTest, EventsNobodyRaisesStillWork) {
  int begun = 0, collected = 0;
  auto a = GameEvent::LevelBegin.Add([&] { ++begun; });
  auto b = GameEvent::CurrencyCollected.Add([&](int count, int) { collected += count; });
  GameEvent::LevelBegin.Invoke();
  GameEvent::CurrencyCollected.Invoke(3, 0);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(collected, 3);
  // A lambda cannot be named again for removal, so the handle is used. It has to go before the
  // counters it captures by reference leave scope.
  GameEvent::LevelBegin.Remove(a);
  GameEvent::CurrencyCollected.Remove(b);
}

}  // namespace
