/*
 * Records the lifecycle hooks of components in one shared log and compares their exact order while
 * objects are created, switched on and off, reparented and destroyed. Creation hooks run at once
 * on an active object, start and update wait for a frame, and destruction waits for the end of the
 * frame. Tests therefore act, run some frames, then read the log or a ref. Other tests look into
 * the runtime's object list, or cover messages, lookups and transforms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;

// One log for all recorders keeps the order between objects visible. It outlives each test, so
// SetUp has to clear it.
std::vector<std::string> g_calls;

struct Recorder : engine::Component {
  KV_COMPONENT(Recorder)
 public:
  // On an active object AddComponent runs the create and enable hooks before it returns, so those
  // two log this default even when the caller sets an id on the next line.
  std::string id = "r";
  // Each runs after its hook has been noted, so whatever it causes appears later in the log than
  // the hook itself.
  std::function<void(Recorder&)> onStart, onUpdate;
  void Note(const char* hook) { g_calls.push_back(id + "." + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override {
    Note("start");
    if (onStart) onStart(*this);
  }
  void OnUpdate() override {
    Note("update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void Ping() { Note("ping"); }
  void PingInt(int v) { g_calls.push_back(id + ".ping" + std::to_string(v)); }
};

// SendMessageUpwards finds the methods by these names.
KV_DESCRIBE(Recorder, "test.Recorder", engine::Component) {
  type.Op("Ping", &Recorder::Ping);
  type.Op("PingInt", &Recorder::PingInt);
}

using Calls = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  engine::testing::World world;
};

TEST_F(LifecycleTest, CreatedActive) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>();
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable"}));
  world.RunFrames(2);
  // Start waits for the first frame and comes before that frame's update; the second frame adds an
  // update only.
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable", "r.start", "r.update", "r.update"}));
  (void)r;
}

TEST_F(LifecycleTest, CreationDeferredWhileInactive) {
  auto* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  world.RunFrames(1);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  // The held-back hooks run inside SetActive, without waiting for a frame.
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable"}));
  world.RunFrames(1);
  EXPECT_EQ(g_calls.back(), "r.update");
}

TEST_F(LifecycleTest, InactiveParentDefersChildren) {
  auto* parent = GameObject::Create("p");
  parent->SetActive(false);
  auto* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Recorder>();
  // The child's own flag stays on; it is inactive only through its parent. Switching the parent
  // back on is therefore enough to run the child's creation hooks.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable"}));
}

TEST_F(LifecycleTest, AddedInsideStartStartsNextFrame) {
  auto* a = GameObject::Create("a")->AddComponent<Recorder>();
  a->id = "a";
  // The new recorder is added while frame 1 is running its starts. It is created and enabled on
  // the spot, but gets neither start nor update until frame 2.
  a->onStart = [](Recorder& self) { self.gameObject()->AddComponent<Recorder>()->id = "b"; };
  world.RunFrames(1);
  // a's id is set after its creation hooks; b's run inside a's start.
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable", "a.start", "r.create", "r.enable", "a.update"}));
  g_calls.clear();
  world.RunFrames(1);
  // All starts of a frame come before its updates, so b starts ahead of a's update although a is
  // older.
  EXPECT_EQ(g_calls, (Calls{"b.start", "a.update", "b.update"}));
}

TEST_F(LifecycleTest, DisableEnableAndDestroy) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>();
  world.RunFrames(1);
  g_calls.clear();
  r->SetEnabled(false);
  world.RunFrames(1);
  r->SetEnabled(true);
  EXPECT_EQ(g_calls, (Calls{"r.disable", "r.enable"}));  // no start again, no update while disabled
  g_calls.clear();

  engine::Ref<Recorder> ref(r);
  engine::Ref<GameObject> goRef(r->gameObject());
  r->onUpdate = [](Recorder& self) { engine::Destroy(self.gameObject()); };
  world.RunFrames(1);
  // Destroy inside the update does not cut the update short: the disable and destroy hooks follow
  // at the end of the same frame, and only then do both refs turn false.
  EXPECT_EQ(g_calls, (Calls{"r.update", "r.disable", "r.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>();
  engine::Ref<Recorder> ref(r);
  engine::Destroy(r->gameObject());
  engine::Destroy(r->gameObject());  // twice: harmless
  EXPECT_TRUE(ref);                  // still answers as alive
  EXPECT_EQ(GameObject::Find("a"), r->gameObject());
  world.RunFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  // What goes at the end of this frame never starts.
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable", "r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  auto* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  engine::Destroy(r);
  world.RunFrames(1);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(GameObject::Find("a"), go);
}

TEST_F(LifecycleTest, CreatingAndDestroyingInsideHooksIsSafe) {
  // Every update spawns a recorder and destroys the oldest: the walk must stay deterministic.
  std::vector<engine::Ref<GameObject>> spawned;
  auto* spawner = GameObject::Create("s")->AddComponent<Recorder>();
  spawner->id = "s";
  spawner->onUpdate = [&](Recorder&) {
    auto* go = GameObject::Create("child");
    go->AddComponent<Recorder>()->onUpdate = [&](Recorder& self) {
      // Nothing is erased from spawned, so the front stays the first child throughout. After that
      // child is gone, destroying through its ref does nothing.
      if (!spawned.empty()) engine::Destroy(spawned.front().get());
      engine::Destroy(self.gameObject());
    };
    spawned.push_back(go);
  };
  world.RunFrames(10);
  // The child made in frame n first updates in frame n + 1 and is gone by the end of it. After 10
  // frames the first 9 are gone and the tenth is left.
  int alive = 0;
  for (auto& r : spawned) alive += r ? 1 : 0;
  EXPECT_EQ(spawned.size(), 10u);
  EXPECT_EQ(alive, 1);  // only the one spawned this frame has not updated yet
  // Destroying null or something gone is a no-op.
  engine::Destroy(nullptr);
  engine::Destroy(spawned.front().get());
  world.RunFrames(1);
}

TEST_F(LifecycleTest, ObjectsLeftAfterLossesKeepTheirOrderAndUpdateOnce) {
  std::vector<GameObject*> objects;
  for (int i = 0; i < 8; ++i) {
    objects.push_back(GameObject::Create("o" + std::to_string(i)));
    objects.back()->AddComponent<Recorder>()->id = std::to_string(i);
  }
  world.RunFrames(1);
  const auto names = [&] {
    std::string out;
    // The runtime's list can hold null gaps. Printing them as "-" makes the exact matches below
    // also prove that this short list has closed up.
    for (GameObject* go : world.runtime().objects()) out += (go ? go->name() : "-") + " ";
    return out;
  };
  const auto updatesOfOneFrame = [&] {
    g_calls.clear();
    world.RunFrames(1);
    std::string out;
    for (auto& c : g_calls) out += c + " ";
    return out;
  };
  // Losses late, then early and last in the lists, over separate frames.
  engine::Destroy(objects[5]);
  world.RunFrames(1);
  engine::Destroy(objects[2]);
  engine::Destroy(objects[7]);
  world.RunFrames(1);
  EXPECT_EQ(names(), "o0 o1 o3 o4 o6 ");
  EXPECT_EQ(updatesOfOneFrame(), "0.update 1.update 3.update 4.update 6.update ");
  // An addition and a loss at the front fall into the same frame: the new object must still land
  // at the end, and the closing up must not drop it or update it twice.
  GameObject::Create("o8")->AddComponent<Recorder>()->id = "8";
  engine::Destroy(objects[0]);
  world.RunFrames(1);
  EXPECT_EQ(names(), "o1 o3 o4 o6 o8 ");
  EXPECT_EQ(updatesOfOneFrame(), "1.update 3.update 4.update 6.update 8.update ");
}

// A large list losing members from its front keeps its gaps (skipped) until they are an eighth of
// it, instead of rewriting itself every frame; its order and every object's updates stay right.
TEST_F(LifecycleTest, ALargeListClosesItsGapsOnceTheyAreMany) {
  constexpr int kCount = 8000;
  std::vector<GameObject*> objects;
  for (int i = 0; i < kCount; ++i) {
    objects.push_back(GameObject::Create("o" + std::to_string(i)));
    objects.back()->AddComponent<Recorder>()->id = std::to_string(i);
  }
  world.RunFrames(1);
  const auto gaps = [&] {
    const auto& list = world.runtime().objects();
    return std::count(list.begin(), list.end(), nullptr);
  };
  int lost = 0;
  // An eighth of 8000 is 1000, so this loop stops at 999 losses, one short of the point where the
  // list closes up. All 999 gaps must still be there after the frame.
  for (; lost < kCount / 8 - 1; ++lost) engine::Destroy(objects[static_cast<size_t>(lost)]);
  world.RunFrames(1);
  EXPECT_EQ(gaps(), lost);
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls.size(), static_cast<size_t>(kCount - lost));
  // Objects 0 to 998 are gone, so the first update comes from number 999, which equals lost.
  EXPECT_EQ(g_calls.front(), std::to_string(lost) + ".update");
  EXPECT_EQ(g_calls.back(), std::to_string(kCount - 1) + ".update");
  // This destroys object 999 and raises lost to 1000, which reaches the eighth. The list drops to
  // 7000 entries with no gaps, and entry 100 is then object 1100.
  engine::Destroy(objects[static_cast<size_t>(lost++)]);
  world.RunFrames(1);
  EXPECT_EQ(gaps(), 0);
  const auto& list = world.runtime().objects();
  ASSERT_EQ(list.size(), static_cast<size_t>(kCount - lost));
  EXPECT_EQ(list.front(), objects[static_cast<size_t>(lost)]);
  EXPECT_EQ(list[100], objects[static_cast<size_t>(lost + 100)]);
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls.size(), static_cast<size_t>(kCount - lost));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildren) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Recorder>()->id = "c";
  engine::Ref<GameObject> childRef(child);
  engine::Destroy(parent);
  world.RunFrames(1);
  EXPECT_FALSE(childRef);
  // The child was created and enabled under the default id and dies under its later one. It goes
  // in the same frame as its parent, before it ever starts.
  EXPECT_EQ(g_calls, (Calls{"r.create", "r.enable", "c.disable", "c.destroy"}));
}

// Made by a dying object's farewell hook: busy with a timer and a coroutine from the start.
struct Lingering : engine::Component {
  void Note(const char* hook) { g_calls.push_back(std::string("made.") + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override {
    Note("enable");
    // Work is queued in the enable hook so that it is pending when the object dies. If either
    // outlived its owner, "made.timer" or "made.tick" would show up in the log.
    Invoke([this] { Note("timer"); }, 0.f);
    StartCoroutine(Tick());
  }
  void OnStart() override { Note("start"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  engine::Coroutine Tick() {
    for (;;) {
      // Waits before its first note, so starting the routine logs nothing and a tick can only come
      // from a later frame.
      co_await engine::NextFrame{};
      Note("tick");
    }
  }
};

// The mode picks which dying hook makes a Lingering and where: on a new child during disable, on a
// new child during destroy, or on the dying object itself during destroy. Both hooks read it only
// when they run, so it can be set after AddComponent.
struct Farewell : engine::Component {
  enum Mode { ChildOnDisable, ChildOnDestroy, OwnComponentOnDestroy } mode = ChildOnDisable;
  void OnDisable() override {
    if (mode == ChildOnDisable) GameObject::Create("child", transform())->AddComponent<Lingering>();
  }
  void OnDestroy() override {
    if (mode == ChildOnDestroy) GameObject::Create("child", transform())->AddComponent<Lingering>();
    if (mode == OwnComponentOnDestroy) gameObject()->AddComponent<Lingering>();
  }
};

TEST_F(LifecycleTest, WhatADyingObjectsHooksMakeIsDestroyedWithIt) {
  for (auto mode : {Farewell::ChildOnDisable, Farewell::ChildOnDestroy, Farewell::OwnComponentOnDestroy}) {
    SCOPED_TRACE(mode);
    g_calls.clear();
    auto* farewell = GameObject::Create("parent")->AddComponent<Farewell>();
    farewell->mode = mode;
    world.RunFrames(1);
    engine::Destroy(farewell->gameObject());
    world.RunFrames(1);
    // Nothing of what was made may stay in a list of the runtime: under the sanitizer, a start,
    // timer or coroutine pass reaching it would read freed memory.
    world.RunFrames(3);
    // The newcomer is created and enabled as usual, then disabled and destroyed along with its
    // maker. Having no start, timer or tick here shows that it never reached a frame of its own.
    EXPECT_EQ(g_calls, (Calls{"made.create", "made.enable", "made.disable", "made.destroy"}));
    EXPECT_TRUE(world.runtime().objects().empty());
  }
}

TEST_F(LifecycleTest, SendMessageUpwardsReachesAncestorsOnly) {
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid", root->transform());
  auto* leaf = GameObject::Create("leaf", mid->transform());
  auto* other = GameObject::Create("other", root->transform());
  // The element type is deduced from the first entry alone, so that one must spell out std::pair;
  // the other braces convert to it.
  for (auto [go, id] : {std::pair{root, "root"}, {mid, "mid"}, {leaf, "leaf"}, {other, "other"}}) {
    go->AddComponent<Recorder>()->id = id;
  }
  // A second recorder on the same object shows that a message reaches each of them, in the order
  // they were added.
  mid->AddComponent<Recorder>()->id = "mid2";
  g_calls.clear();
  leaf->SendMessageUpwards("Ping");
  // The walk begins with the leaf itself and climbs to the root. The object named other is a
  // sibling of mid, so it is off the path.
  EXPECT_EQ(g_calls, (Calls{"leaf.ping", "mid.ping", "mid2.ping", "root.ping"}));
  g_calls.clear();
  mid->SendMessageUpwards("PingInt", 7);
  EXPECT_EQ(g_calls, (Calls{"mid.ping7", "mid2.ping7", "root.ping7"}));
  g_calls.clear();
  // A message nobody handles is silent, unlike a timer given an unknown name, which logs an error.
  mid->SendMessageUpwards("Unknown");
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST_F(LifecycleTest, LookupsAndNullInputs) {
  auto* a = GameObject::Create("a");
  a->SetTag("Player");
  auto* b = GameObject::Create("b", a->transform());
  b->AddComponent<Recorder>();
  EXPECT_EQ(GameObject::Find("a/b"), b);
  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(), b->GetComponent<Recorder>());
  // The upward search begins at the object itself, so b finds its own transform and not its
  // parent's.
  EXPECT_EQ(b->GetComponentInParent<engine::Transform>(), b->transform());
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>().size(), 1u);
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("b"), nullptr);
  // Lookups pass over inactive objects by default; the argument true brings them in.
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(a->GetComponentInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>().size(), 0u);
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 1u);
  // Parenting under a descendant is refused.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "descendant"), 1);
}

TEST_F(LifecycleTest, WorldPositionFollowsParents) {
  auto* a = GameObject::Create("a");
  a->transform()->localPosition = {1, 2, 3};
  a->transform()->localScale = glm::vec3(2);
  auto* b = GameObject::Create("b", a->transform());
  b->transform()->localPosition = {1, 0, 0};
  // The parent's scale applies to the child's offset before the parent's position is added: x is 1
  // + 2 * 1 = 3, while y and z stay at 2 and 3.
  EXPECT_EQ(b->transform()->position(), glm::vec3(3, 2, 3));
  b->transform()->SetParent(nullptr);  // keeps the world position
  EXPECT_EQ(b->transform()->localPosition, glm::vec3(3, 2, 3));
}

}  // namespace
