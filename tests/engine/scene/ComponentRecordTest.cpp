// What only some components need (update slots, timers, routines, subscriptions) is kept by the
// runtime for those components alone, for as long as they live; and only a component with
// something to run at its start waits for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/physics/NavAgent.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace record_test {

using engine::GameObject;

engine::Event<int> g_event;
struct Uses {
  bool timer = false, routine = false, subscription = false;
};
Uses g_uses;  // what the next probe subscribes to when enabled
std::vector<std::string> g_started;

struct Plain : engine::Component {
  KV_COMPONENT(Plain)
 public:
  int ticks = 0, steps = 0;
  std::vector<int> heard;
  bool subscribes = g_uses.subscription;
  void OnEnable() override {
    if (subscribes) Subscribe(g_event, &Plain::Hear);
  }
  void Hear(int v) { heard.push_back(v); }
  void Tick() { ++ticks; }
  engine::Coroutine Walk() {
    for (;;) {
      ++steps;
      co_await engine::NextFrame{};
    }
  }
};
struct Updating : Plain {
  KV_COMPONENT(Updating)
 public:
  int updates = 0;
  void OnUpdate() override { ++updates; }
};
struct Starting : Plain {
  KV_COMPONENT(Starting)
 public:
  void OnStart() override { g_started.push_back("described"); }
};
// No description of its own: its start cannot be ruled out.
struct UndescribedStarting : Plain {
  void OnStart() override { g_started.push_back("undescribed"); }
};

// Makes an agent walking off at once, in its first update.
struct Spawner : engine::Component {
  KV_COMPONENT(Spawner)
 public:
  engine::NavAgent* agent = nullptr;
  void OnUpdate() override {
    if (agent) return;
    agent = GameObject::Create("agent")->AddComponent<engine::NavAgent>();
    agent->speed = 60.f;
    agent->SetDestination({100, 0, 0});
  }
};

KV_DESCRIBE(Spawner, "RecordTest.Spawner", engine::Component) {}
KV_DESCRIBE(Plain, "RecordTest.Plain", engine::Component) { type.Op("Tick", &Plain::Tick); }
KV_DESCRIBE(Updating, "RecordTest.Updating", Plain) {}
KV_DESCRIBE(Starting, "RecordTest.Starting", Plain) {}

size_t Records() { return engine::Runtime::Current()->recordCount(); }

TEST(ComponentRecordTest, KeptWhileNeededReleasedWithItsComponent) {
  struct Case {
    const char* name;
    bool listed;  // in the update pass
    Uses uses;
    bool destroyObject;  // or the component alone
  };
  const Case cases[] = {
      {"plain", false, {}, false},
      {"updating", true, {}, true},
      {"timer", false, {true, false, false}, false},
      {"routine", false, {false, true, false}, true},
      {"subscription", false, {false, false, true}, false},
      {"all of them, listed", true, {true, true, true}, false},
      {"all of them, listed, with its object", true, {true, true, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::World world;
    g_uses = {};
    for (int i = 0; i < 3; ++i) GameObject::Create("filler")->AddComponent<Plain>();
    EXPECT_EQ(Records(), 0u) << "a plain component has none";
    std::vector<GameObject*> ahead;  // listed before the probe, so that their going moves its slot
    for (int i = 0; i < 2; ++i) {
      ahead.push_back(GameObject::Create("ahead"));
      ahead.back()->AddComponent<Updating>();
    }
    g_uses = c.uses;
    GameObject* go = GameObject::Create("probe");
    Plain* probe = c.listed ? go->AddComponent<Updating>() : go->AddComponent<Plain>();
    if (c.uses.timer) probe->InvokeRepeating("Tick", 0, 0.01f);
    if (c.uses.routine) probe->StartCoroutine(probe->Walk());
    g_uses = {};
    std::vector<Updating*> behind;  // their slots move too, and must stay theirs
    for (int i = 0; i < 2; ++i) behind.push_back(GameObject::Create("behind")->AddComponent<Updating>());
    world.RunFrames(1);
    for (GameObject* a : ahead) engine::Destroy(a);
    world.RunFrames(1);
    EXPECT_EQ(Records(), (c.listed || c.uses.timer || c.uses.routine || c.uses.subscription ? 1u : 0u) + 2u);

    probe->SetEnabled(false);
    probe->SetEnabled(true);
    probe->ticks = probe->steps = 0;
    if (c.listed) static_cast<Updating*>(probe)->updates = 0;
    world.RunFrames(2);
    g_event.Invoke(7);
    if (c.listed) {
      EXPECT_EQ(static_cast<Updating*>(probe)->updates, 2);
    }
    EXPECT_EQ(probe->ticks > 0, c.uses.timer);
    EXPECT_EQ(probe->IsInvoking("Tick"), c.uses.timer);
    EXPECT_EQ(probe->steps, c.uses.routine ? 2 : 0);
    EXPECT_EQ(probe->heard, c.uses.subscription ? std::vector<int>{7} : std::vector<int>{}) << "once, not twice";

    if (c.destroyObject) engine::Destroy(go);
    else engine::Destroy(probe);
    world.RunFrames(1);
    for (Updating* b : behind) b->updates = 0;
    world.RunFrames(1);
    for (Updating* b : behind) EXPECT_EQ(b->updates, 1);
    for (Updating* b : behind) engine::Destroy(b);
    world.RunFrames(1);
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(g_event.count(), 0u);
    // A component made now, likely where the probe was, starts with nothing of it.
    g_uses = {};
    Plain* next = GameObject::Create("next")->AddComponent<Plain>();
    EXPECT_FALSE(next->IsInvoking("Tick"));
    EXPECT_EQ(Records(), 0u);
  }
  g_event.Clear();
}

TEST(ComponentRecordTest, OnlyAComponentWithSomethingToRunIsStarted) {
  EXPECT_FALSE(Plain::StaticType().startHook);
  EXPECT_FALSE(Updating::StaticType().startHook);
  EXPECT_TRUE(Starting::StaticType().startHook);

  engine::testing::World world;
  g_uses = {};
  g_started.clear();
  GameObject* go = GameObject::Create("o");
  go->AddComponent<Plain>();
  go->AddComponent<Starting>();
  auto* updating = go->AddComponent<Updating>();
  go->AddComponent<UndescribedStarting>();
  // Disabled before its start and enabled again: started once.
  auto* again = GameObject::Create("again")->AddComponent<Starting>();
  again->SetEnabled(false);
  world.RunFrames(1);
  EXPECT_EQ(g_started, (std::vector<std::string>{"described", "undescribed"}));
  EXPECT_EQ(updating->updates, 1) << "updates from its start on";
  again->SetEnabled(true);
  world.RunFrames(2);
  EXPECT_EQ(g_started, (std::vector<std::string>{"described", "undescribed", "described"}));
}

TEST(ComponentRecordTest, AnAgentMadeDuringAFrameWalksFromItsStart) {
  engine::testing::World world;
  auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
  world.RunFrames(1);
  ASSERT_NE(spawner->agent, nullptr);
  EXPECT_EQ(spawner->agent->transform()->position().x, 0.f) << "not in the frame that made it";
  world.RunFrames(1);
  EXPECT_NEAR(spawner->agent->transform()->position().x, 1.f, 1e-4);
}

}  // namespace record_test
