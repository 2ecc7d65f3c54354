/*
 * Loads scenes from a two-entry build list and checks what is replaced, what survives and when the
 * switch happens. A load is only a request: the old objects stay until the end of the frame, when
 * the new scene's builder runs. Objects marked as kept come through with their state, and a
 * singleton built a second time gives way to the one already there.
 */
#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;

struct Counter : engine::Component {
  KV_COMPONENT(Counter)
 public:
  int updates = 0;
  void OnUpdate() override { ++updates; }
};
KV_DESCRIBE(Counter, "test.Counter", engine::Component) {}

struct Solo : Kelvora::Utils::Singleton<Solo> {
  KV_COMPONENT(Solo)
 public:
  int value = 0;
};
KV_DESCRIBE(Solo, "test.Solo", engine::Component) {}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The position in this list is the scene's index, so "First" is 0 and "Second" is 1. Each
    // function builds its scene's objects when the scene is loaded.
    world.runtime().scenes().SetBuildList({
        {"First", [] { GameObject::Create("first-root")->AddComponent<Counter>(); }},
        {"Second", [] {
           GameObject::Create("second-root");
           // The value is written after AddComponent returns, so even a duplicate must stay valid
           // until destruction at the end of the frame. The 2 tells it apart from the kept one,
           // which holds 1.
           GameObject::Create("solo")->AddComponent<Solo>()->value = 2;
         }},
    });
    // Takes effect without a frame, so each test starts with "First" already active.
    world.runtime().LoadFirstScene(0);
  }
  engine::SceneManager& scenes() { return world.runtime().scenes(); }
  engine::testing::World world;
};

TEST_F(SceneTest, LoadReplacesAtTheEndOfTheFrameAndKeepsKeptObjects) {
  EXPECT_EQ(scenes().activeSceneName(), "First");
  auto* kept = GameObject::Create("kept");
  auto* counter = kept->AddComponent<Counter>();
  engine::KeepAcrossSceneLoads(kept);
  world.RunFrames(3);
  scenes().LoadScene("Second");
  EXPECT_NE(GameObject::Find("first-root"), nullptr);  // not yet
  world.RunFrames(1);
  EXPECT_EQ(GameObject::Find("first-root"), nullptr);
  EXPECT_NE(GameObject::Find("second-root"), nullptr);
  EXPECT_EQ(GameObject::Find("kept"), kept);
  // Three frames before the request and the one that carried it out: 3 + 1 = 4. The kept component
  // goes on counting from its old state.
  EXPECT_EQ(counter->updates, 4);
  EXPECT_EQ(scenes().activeSceneName(), "Second");
  EXPECT_EQ(scenes().activeSceneIndex(), 1);
  EXPECT_EQ(scenes().sceneCountInBuildSettings(), 2);
}

TEST_F(SceneTest, ByIndexAndByNameAgree) {
  scenes().LoadScene(1);
  world.RunFrames(1);
  auto byIndex = GameObject::AllObjects().size();
  scenes().LoadScene("Second");
  world.RunFrames(1);
  // "Second" is loaded over itself here; an old object left behind or a new one lost would change
  // the count.
  EXPECT_EQ(GameObject::AllObjects().size(), byIndex);
  EXPECT_EQ(scenes().activeSceneIndex(), 1);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
  scenes().LoadScene("Nope");
  // The list holds only indices 0 and 1. Each failed request gets its own error, and the active
  // scene stays.
  scenes().LoadScene(9);
  world.RunFrames(1);
  EXPECT_EQ(scenes().activeSceneName(), "First");
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "\"Nope\""), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "index 9"), 1);
}

TEST_F(SceneTest, SingletonDuplicateInALaterSceneDestroysItsObject) {
  auto* first = GameObject::Create("solo");
  first->AddComponent<Solo>()->value = 1;
  engine::KeepAcrossSceneLoads(first);
  EXPECT_EQ(Solo::instance()->value, 1);
  scenes().LoadScene("Second");
  world.RunFrames(1);  // the scene is built at the end of this frame; its duplicate goes with it
  EXPECT_EQ(GameObject::FindObjectsOfType<Solo>().size(), 1u);
  EXPECT_NE(GameObject::Find("second-root"), nullptr);
  // A value of 2 would mean that the newcomer had taken over. Only the duplicate's own object
  // goes, so the rest of the new scene stands.
  EXPECT_EQ(Solo::instance()->value, 1);
  EXPECT_TRUE(Solo::IsInstanceExists());
  engine::Destroy(first);
  world.RunFrames(1);
  EXPECT_EQ(Solo::instance(), nullptr);
  EXPECT_FALSE(Solo::IsInstanceExists());
}

}  // namespace
