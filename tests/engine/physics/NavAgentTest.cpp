#include <gtest/gtest.h>

#include "engine/physics/NavAgent.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;
using engine::NavAgent;

NavAgent* Agent(glm::vec3 at, float speed) {
  auto* go = GameObject::Create("agent");
  go->transform()->localPosition = at;
  auto* a = go->AddComponent<NavAgent>();
  a->speed = speed;
  return a;
}

TEST(NavAgentTest, WalksStraightAtItsSpeedKeepingItsHeight) {
  engine::testing::World world;
  NavAgent* a = Agent({0, 0.5f, 0}, 3.f);
  a->SetDestination({3, 7, 4});  // 5 units away on the floor
  world.RunFrames(60);           // 1 s: 3 units
  glm::vec3 p = a->transform()->position();
  EXPECT_NEAR(p.x, 1.8f, 1e-3f);
  EXPECT_NEAR(p.z, 2.4f, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_NEAR(a->remainingDistance(), 2.f, 1e-3f);
  EXPECT_NEAR(glm::length(a->velocity()), 3.f, 1e-3f);
  world.RunFrames(60);  // arrives without overshooting
  p = a->transform()->position();
  EXPECT_NEAR(p.x, 3.f, 1e-4f);
  EXPECT_NEAR(p.z, 4.f, 1e-4f);
  EXPECT_NEAR(a->remainingDistance(), 0.f, 1e-4f);
}

TEST(NavAgentTest, StoppingDistanceAndIsStopped) {
  engine::testing::World world;
  NavAgent* a = Agent({0, 0, 0}, 6.f);
  a->stoppingDistance = 1.f;
  a->SetDestination({0, 0, 5});
  a->isStopped = true;
  world.RunFrames(30);
  EXPECT_FLOAT_EQ(a->transform()->position().z, 0.f);
  a->isStopped = false;
  world.RunFrames(120);
  EXPECT_NEAR(a->transform()->position().z, 4.f, 1e-4f);
  a->ResetPath();
  a->transform()->localPosition = {0, 0, 0};
  world.RunFrames(10);
  EXPECT_FLOAT_EQ(a->transform()->position().z, 0.f);
}

TEST(NavAgentTest, StaysOnTheWalkableSurface) {
  engine::testing::World world;
  auto* floor = GameObject::Create("floor")->AddComponent<engine::NavSurface>();
  floor->size = {4, 10};  // x -2..2, z -5..5
  NavAgent* onFloor = Agent({0, 0, 0}, 10.f);
  NavAgent* offFloor = Agent({20, 0, 0}, 10.f);
  onFloor->SetDestination({9, 0, 20});
  offFloor->SetDestination({20, 0, 20});
  world.RunFrames(180);
  EXPECT_NEAR(onFloor->transform()->position().x, 2.f, 1e-4f);
  EXPECT_NEAR(onFloor->transform()->position().z, 5.f, 1e-4f);
  EXPECT_NEAR(offFloor->transform()->position().z, 20.f, 1e-4f);
}

TEST(NavAgentTest, MovesUnderAParentInWorldSpace) {
  engine::testing::World world;
  auto* root = GameObject::Create("level");
  root->transform()->localPosition = {5, 0, 0};
  auto* go = GameObject::Create("agent", root->transform());
  auto* a = go->AddComponent<NavAgent>();
  a->speed = 1.f;
  a->SetDestination({5, 0, 10});
  world.RunFrames(60);
  EXPECT_NEAR(go->transform()->position().x, 5.f, 1e-4f);
  EXPECT_NEAR(go->transform()->position().z, 1.f, 1e-3f);
}

// Disabling one agent moves another into its place in the walk: each keeps its own path, and the
// disabled one keeps its path and last velocity until it walks on.
TEST(NavAgentTest, DisablingOneKeepsEveryAgentsPath) {
  engine::testing::World world;
  NavAgent* a = Agent({0, 0, 0}, 1.f);
  NavAgent* b = Agent({10, 0, 0}, 2.f);
  NavAgent* c = Agent({20, 0, 0}, 3.f);
  a->SetDestination({0, 0, 10});
  b->SetDestination({10, 0, -10});
  c->SetDestination({30, 0, 0});
  world.RunFrames(60);
  a->SetEnabled(false);
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->velocity().z, 1.f, 1e-3f);
  EXPECT_NEAR(a->destination().z, 10.f, 1e-6f);
  world.RunFrames(60);
  EXPECT_NEAR(a->transform()->position().z, 1.f, 1e-3f);
  EXPECT_NEAR(b->transform()->position().z, -4.f, 1e-3f);
  EXPECT_NEAR(c->transform()->position().x, 26.f, 1e-3f);
  a->SetEnabled(true);
  c->gameObject()->SetActive(false);
  world.RunFrames(60);
  EXPECT_NEAR(a->transform()->position().z, 2.f, 1e-3f);
  EXPECT_NEAR(b->transform()->position().z, -6.f, 1e-3f);
  EXPECT_NEAR(c->transform()->position().x, 26.f, 1e-3f);
  EXPECT_NEAR(c->remainingDistance(), 4.f, 1e-3f);
}

}  // namespace
