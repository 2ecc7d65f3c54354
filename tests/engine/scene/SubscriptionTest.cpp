// Subscriptions owned by components: they end with the component's enabled time, and a raise
// never reaches a component that has been destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;

// Shared by all tests and outlives their worlds, so handlers left on it would carry over; TearDown
// clears it for that reason.
engine::Event<int> g_ping;

struct Listener : engine::Component {
  KV_COMPONENT(Listener)
 public:
  std::vector<int> heard;
  engine::Event<int>* source = &g_ping;
  // The object whose lifetime the event shares, or null for an event that outlives the listener,
  // such as the global one.
  const engine::Object* holder = nullptr;
  // Source and holder are read at the moment of enabling, so a test that changes them must do so
  // while the component is still inactive.
  void OnEnable() override { Subscribe(*source, &Listener::Hear, holder); }
  void Hear(int v) { heard.push_back(v); }
};
KV_DESCRIBE(Listener, "test.Listener", engine::Component) {}

// Subscribes by hand and never unsubscribes.
struct Forgetful : engine::Component {
  KV_COMPONENT(Forgetful)
 public:
  // Static, so it can be read after the component is gone.
  static inline int heard = 0;
  void OnEnable() override { g_ping.Add(this, &Forgetful::Hear); }
  void Hear(int) { ++heard; }
};
KV_DESCRIBE(Forgetful, "test.Forgetful", engine::Component) {}

struct Talker : engine::Component {
  KV_COMPONENT(Talker)
 public:
  engine::Event<int> said;
};
KV_DESCRIBE(Talker, "test.Talker", engine::Component) {}

class SubscriptionTest : public ::testing::Test {
 protected:
  void TearDown() override { g_ping.Clear(); }
  engine::testing::World world;
};

TEST_F(SubscriptionTest, EndsWhenDisabledAndIsMadeAnewOnEnabling) {
  GameObject* go = GameObject::Create("listener");
  auto* listener = go->AddComponent<Listener>();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<int> heard;
  };
  // The steps build on each other and must keep this order. Each raises its own number from 1 to
  // 5, so the third expects {3}; a doubled subscription would give {3, 3}.
  const Step steps[] = {
      {"enabled", [] {}, {1}},
      {"component disabled", [&] { listener->SetEnabled(false); }, {}},
      {"enabled again: once, not twice", [&] { listener->SetEnabled(true); }, {3}},
      {"object deactivated", [&] { go->SetActive(false); }, {}},
      {"reactivated", [&] { go->SetActive(true); }, {5}},
  };
  int n = 0;
  for (const Step& s : steps) {
    s.act();
    // Cleared after the action and before the raise, so only this step's number can be in it.
    listener->heard.clear();
    g_ping.Invoke(++n);
    EXPECT_EQ(listener->heard, s.heard) << s.name;
  }
  // Two rounds of switching off and on leave a single handler, so none of the earlier
  // subscriptions stayed behind.
  EXPECT_EQ(g_ping.count(), 1u);
  engine::Destroy(go);
  world.RunFrames(1);
  EXPECT_EQ(g_ping.count(), 0u) << "destruction ends it too";
}

TEST_F(SubscriptionTest, ADestroyedOwnersHandlerIsNeverCalled) {
  Forgetful::heard = 0;
  GameObject* go = GameObject::Create("forgetful");
  go->AddComponent<Forgetful>();
  g_ping.Invoke(1);
  EXPECT_EQ(Forgetful::heard, 1);
  engine::Destroy(go);
  g_ping.Invoke(2);
  EXPECT_EQ(Forgetful::heard, 2) << "alive until the end of the frame";
  world.RunFrames(1);
  g_ping.Invoke(3);  // the handler is still listed; under the sanitizers a call would be caught
  EXPECT_EQ(Forgetful::heard, 2);
  // The entry outlives its owner: the raise passes over it without removing it.
  EXPECT_EQ(g_ping.count(), 1u);
}

TEST_F(SubscriptionTest, AnEventThatWentWithItsHolderIsLeftAlone) {
  GameObject* talkerObject = GameObject::Create("talker");
  auto* talker = talkerObject->AddComponent<Talker>();
  GameObject* go = GameObject::Create("listener");
  // Made inactive first, so that adding the listener does not subscribe it to the global event
  // before its source is changed.
  go->SetActive(false);
  auto* listener = go->AddComponent<Listener>();
  listener->source = &talker->said;
  listener->holder = talker;
  go->SetActive(true);
  talker->said.Invoke(7);
  EXPECT_EQ(listener->heard, std::vector<int>{7});
  // The event is a member of the talker, so it is destroyed with it while the listener still has
  // its subscription. The holder is what lets the listener find out.
  engine::Destroy(talkerObject);
  world.RunFrames(1);
  listener->SetEnabled(false);  // its event is gone: nothing to remove, nothing touched
  engine::Destroy(go);
  world.RunFrames(1);
}

}  // namespace
