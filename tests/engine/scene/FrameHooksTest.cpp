// Components that say which per-frame hooks they need are called in those passes only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;

std::vector<std::string> g_calls;

struct Passes : engine::Component {
  std::string id;
  void OnFixedUpdate() override { g_calls.push_back(id + ".fixed"); }
  void OnUpdate() override { g_calls.push_back(id + ".update"); }
  void OnLateUpdate() override { g_calls.push_back(id + ".late"); }
};
struct UpdateOnly : Passes {
  UpdateOnly() { SetFrameHooks(kUpdate); }
};
struct FixedAndLate : Passes {
  FixedAndLate() { SetFrameHooks(kFixedUpdate | kLateUpdate); }
};
struct NoPasses : Passes {
  NoPasses() { SetFrameHooks(kNoFrameHooks); }
};

template <class T>
T* Add(GameObject* go, const char* id) {
  T* c = go->AddComponent<T>();
  c->id = id;
  return c;
}

TEST(FrameHooksTest, EachPassCallsOnlyWhatAskedForIt) {
  engine::testing::World world;
  engine::Time::fixedDeltaTime = 1.f / 60.f;  // one fixed step per frame
  auto* go = GameObject::Create("o");
  Add<Passes>(go, "all");
  Add<UpdateOnly>(go, "u");
  Passes* gone = Add<FixedAndLate>(go, "fl");
  Add<NoPasses>(go, "none");
  world.RunFrames(1);  // started
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"all.fixed", "fl.fixed", "all.update", "u.update", "all.late",
                                               "fl.late"}));
  // One that goes leaves every pass it was in; a later one joins them at the end.
  engine::Destroy(gone);
  Add<FixedAndLate>(go, "fl2");
  world.RunFrames(1);
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"all.fixed", "fl2.fixed", "all.update", "u.update", "all.late",
                                               "fl2.late"}));
}

}  // namespace
