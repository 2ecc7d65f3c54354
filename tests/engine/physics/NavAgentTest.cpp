/*
 * Checks how agents walk: towards a world-space destination, in the floor plane, at their own
 * speed and within a walkable surface. A test makes a World, places agents, sets destinations and
 * runs frames, 60 to the second, so the expected positions follow from speed times time. The later
 * tests shuffle, disable and destroy agents to show that fields and paths stay with the agent they
 * belong to.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/physics/NavAgent.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;
using engine::NavAgent;

// Needs a live World to create the object in. The object has no parent, so its local position is
// also its world position.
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
  // The height of 7 is ignored: only 3 along x and 4 along z count, which makes the distance 5.
  a->SetDestination({3, 7, 4});  // 5 units away on the floor
  world.RunFrames(60);           // 1 s: 3 units
  glm::vec3 p = a->transform()->position();
  // After 3 of the 5 units the agent is 3/5 of the way: x is 3 x 0.6 = 1.8 and z is 4 x 0.6 = 2.4.
  EXPECT_NEAR(p.x, 1.8f, 1e-3f);
  EXPECT_NEAR(p.z, 2.4f, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_NEAR(a->remainingDistance(), 2.f, 1e-3f);
  EXPECT_NEAR(glm::length(a->velocity()), 3.f, 1e-3f);
  // A second more would cover 3 units with only 2 left.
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
  // Set after the destination: the agent stands still but keeps its path, and walks on when the
  // flag is cleared.
  a->isStopped = true;
  world.RunFrames(30);
  EXPECT_FLOAT_EQ(a->transform()->position().z, 0.f);
  a->isStopped = false;
  world.RunFrames(120);
  // It stops one unit, the stopping distance, short of z 5.
  EXPECT_NEAR(a->transform()->position().z, 4.f, 1e-4f);
  // Without a path the agent stays where it is put; with the old one it would set off for z 5
  // again.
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
  // The target lies beyond the floor in both directions, so the agent ends at its corner, (2, 5).
  // The other agent starts off the floor and isn't held by it: it reaches z 20.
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
  // The agent already stands at world x 5 through its parent, so it walks straight along z. Taken
  // as local, the target would be at world x 10 and x would drift.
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
  // Second two: a rests at z 1, b has gone 2 x 2 = 4 units and c 3 x 2 = 6, from 20 to 26.
  world.RunFrames(60);
  EXPECT_NEAR(a->transform()->position().z, 1.f, 1e-3f);
  EXPECT_NEAR(b->transform()->position().z, -4.f, 1e-3f);
  EXPECT_NEAR(c->transform()->position().x, 26.f, 1e-3f);
  a->SetEnabled(true);
  // Deactivating the object has to keep the path just as disabling the component does: c stays at
  // 26 with 4 units left to 30.
  c->gameObject()->SetActive(false);
  world.RunFrames(60);
  EXPECT_NEAR(a->transform()->position().z, 2.f, 1e-3f);
  EXPECT_NEAR(b->transform()->position().z, -6.f, 1e-3f);
  EXPECT_NEAR(c->transform()->position().x, 26.f, 1e-3f);
  EXPECT_NEAR(c->remainingDistance(), 4.f, 1e-3f);
}

// An agent's fields live in its world's list, which reorders as agents come, go and are disabled:
// each agent keeps reading and writing its own, set from content, from code or by name, before
// and after its object wakes.
TEST(NavAgentTest, FieldsStayEachAgentsOwnAsTheListReorders) {
  engine::testing::World world;
  // The template is inactive, so its instances are asleep when the fields are first read and
  // changed.
  auto walker = engine::Template::Parse(engine::Json::parse(R"({"name": "Walker", "active": false,
    "components": [{"type": "engine.NavAgent", "fields": {"speed": 4, "stoppingDistance": 0.5}}]})"),
                                        "code");
  ASSERT_TRUE(walker->problems().empty());
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 5; ++i) {
    GameObject* go = walker->Instantiate();
    go->transform()->localPosition = {i * 10.f, 0, 0};
    agents.push_back(go->GetComponent<NavAgent>());
  }
  for (NavAgent* a : agents) EXPECT_FLOAT_EQ(a->speed, 4.f);
  agents[1]->speed = 1.f;  // still asleep
  agents[2]->speed += 1.f;
  const engine::Field* speed = NavAgent::StaticType().FindField("speed");
  ASSERT_TRUE(speed);
  engine::ReadContext ctx;
  // Sets the field by name, through the type's description, while the agent is still asleep.
  speed->read(agents[3], engine::Json(3), ctx);
  for (NavAgent* a : agents) a->gameObject()->SetActive(true);
  // Removing the first agent and disabling the last makes the list reorder; the frame after it
  // lets the destruction take effect.
  engine::Destroy(agents[0]->gameObject());
  agents[4]->SetEnabled(false);
  world.RunFrames(1);
  agents.erase(agents.begin());
  for (NavAgent* a : agents) a->SetDestination(a->transform()->position() + glm::vec3(0, 0, 100));
  world.RunFrames(60);
  // One second at each agent's own speed: 1 set from code, 4 + 1 = 5, 3 set by name, and 0 for the
  // disabled one.
  const float expected[] = {1.f, 5.f, 3.f, 0.f};
  for (size_t i = 0; i < agents.size(); ++i) {
    EXPECT_NEAR(agents[i]->transform()->position().z, expected[i], 1e-3f) << i;
    EXPECT_FLOAT_EQ(agents[i]->stoppingDistance, 0.5f) << i;
  }
  // The first agent has been erased from the vector, so index 1 is the one raised to 5 and index 3
  // the disabled one, still at 4.
  EXPECT_EQ(speed->write(agents[1]), engine::Json(5.0));
  EXPECT_FLOAT_EQ(agents[3]->speed, 4.f);
}

// Made where no runtime runs (as a factory may), an agent takes its fields along when it joins one.
TEST(NavAgentTest, AnAgentMadeOutsideARuntimeKeepsItsFieldsWhenAttached) {
  std::unique_ptr<engine::Component> made = NavAgent::StaticType().create();
  // Stays valid after the Attach below, which moves the ownership and not the object.
  auto* a = static_cast<NavAgent*>(made.get());
  a->speed = 2.f;
  a->isStopped = true;
  engine::testing::World world;
  GameObject* go = GameObject::Create("agent");
  go->Attach(std::move(made));
  a->SetDestination({0, 0, 10});
  world.RunFrames(30);
  // Standing still shows that isStopped came along; the 2 units in the next second show that speed
  // did.
  EXPECT_FLOAT_EQ(go->transform()->position().z, 0.f);
  a->isStopped = false;
  world.RunFrames(60);
  EXPECT_NEAR(go->transform()->position().z, 2.f, 1e-3f);
}

}  // namespace
