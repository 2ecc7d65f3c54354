// Each per-frame pass calls the components whose class overrides its hook, and those only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace hooks_test {

std::vector<std::string> g_calls;

struct Named : engine::Component {
  KV_COMPONENT(Named)
 public:
  std::string id;
};
struct All : Named {
  KV_COMPONENT(All)
 public:
  void OnFixedUpdate() override { g_calls.push_back(id + ".fixed"); }
  void OnUpdate() override { g_calls.push_back(id + ".update"); }
  void OnLateUpdate() override { g_calls.push_back(id + ".late"); }
};
struct UpdateOnly : Named {
  KV_COMPONENT(UpdateOnly)
 public:
  void OnUpdate() override { g_calls.push_back(id + ".update"); }
};
struct FixedAndLate : Named {
  KV_COMPONENT(FixedAndLate)
 public:
  void OnFixedUpdate() override { g_calls.push_back(id + ".fixed"); }
  void OnLateUpdate() override { g_calls.push_back(id + ".late"); }
};
// Inherits the update hook and adds the late one: both passes.
struct InheritsAndAdds : UpdateOnly {
  KV_COMPONENT(InheritsAndAdds)
 public:
  void OnLateUpdate() override { g_calls.push_back(id + ".late"); }
};
// No description of its own: the runtime cannot know what it overrides, so it gets every pass.
struct Undescribed : Named {
  void OnUpdate() override { g_calls.push_back(id + ".update"); }
};

KV_DESCRIBE(Named, "HooksTest.Named", engine::Component) {}
KV_DESCRIBE(All, "HooksTest.All", Named) {}
KV_DESCRIBE(UpdateOnly, "HooksTest.UpdateOnly", Named) {}
KV_DESCRIBE(FixedAndLate, "HooksTest.FixedAndLate", Named) {}
KV_DESCRIBE(InheritsAndAdds, "HooksTest.InheritsAndAdds", UpdateOnly) {}

template <class T>
T* Add(engine::GameObject* go, const char* id) {
  T* c = go->AddComponent<T>();
  c->id = id;
  return c;
}

TEST(FrameHooksTest, PassesFollowTheHooksAClassOverrides) {
  EXPECT_EQ(Named::StaticType().frameHooks, 0);
  EXPECT_EQ(All::StaticType().frameHooks, 7);
  EXPECT_EQ(InheritsAndAdds::StaticType().frameHooks, 2 | 4);

  engine::testing::World world;
  engine::Time::fixedDeltaTime = 1.f / 60.f;  // one fixed step per frame
  auto* go = engine::GameObject::Create("o");
  Add<All>(go, "all");
  Add<UpdateOnly>(go, "u");
  Named* gone = Add<FixedAndLate>(go, "fl");
  Add<Named>(go, "none");
  Add<InheritsAndAdds>(go, "ul");
  Add<Undescribed>(go, "x");
  world.RunFrames(1);  // started
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"all.fixed", "fl.fixed", "all.update", "u.update", "ul.update",
                                               "x.update", "all.late", "fl.late", "ul.late"}));
  // One that goes leaves every pass it was in; a later one joins them at the end.
  engine::Destroy(gone);
  Add<FixedAndLate>(go, "fl2");
  world.RunFrames(1);
  g_calls.clear();
  world.RunFrames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"all.fixed", "fl2.fixed", "all.update", "u.update", "ul.update",
                                               "x.update", "all.late", "ul.late", "fl2.late"}));
}

}  // namespace hooks_test
