/*
 * Checks which objects hear of a trigger contact, how often and in what order. Toucher components
 * write "self>other" into one global list, so a touching pair leaves two entries, one from each
 * side. Tests place colliders, run enough frames for the fixed steps to happen and compare the
 * list, sorted where the order is not the point. Two larger tests skip the handlers and ask the
 * physics world for its overlapping pairs directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Describe.h"
#include "engine/testing/World.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::SphereCollider;

// Shared by all Touchers and not tied to a world, so it has to be cleared before a test or case:
// the fixture does so in SetUp, tests without the fixture by themselves.
std::vector<std::string> g_hits;

struct Toucher : engine::Component {
  // Runs after the hit is recorded, so a handler that destroys or deactivates its own object still
  // leaves its entry in the list.
  std::function<void(GameObject*)> react;
  void OnTriggerEnter(GameObject* other) override {
    g_hits.push_back(gameObject()->name() + ">" + other->name());
    if (react) react(other);
  }
};

// The box is centred on the position plus center. With the default size of 1 it reaches half a
// unit to each side.
GameObject* Box(const char* name, glm::vec3 at, glm::vec3 size = glm::vec3(1.f), glm::vec3 center = glm::vec3(0.f)) {
  auto* go = GameObject::Create(name);
  go->transform()->localPosition = at;
  auto* c = go->AddComponent<BoxCollider>();
  c->size = size;
  c->center = center;
  go->AddComponent<Toucher>();
  return go;
}

// The default radius gives a ball as wide as the default box, so two of them touch when their
// centres are less than 1 apart.
GameObject* Ball(const char* name, glm::vec3 at, float radius = 0.5f, glm::vec3 center = glm::vec3(0.f)) {
  auto* go = GameObject::Create(name);
  go->transform()->localPosition = at;
  auto* c = go->AddComponent<SphereCollider>();
  c->radius = radius;
  c->center = center;
  go->AddComponent<Toucher>();
  return go;
}

using Hits = std::vector<std::string>;

class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_hits.clear(); }
  // A fixed step runs about every 1.2 frames; three frames always hold at least two.
  void Steps() { world.RunFrames(3); }
  engine::testing::World world;
};

TEST_F(TriggerTest, ShapesAndOffsets) {
  struct Case {
    const char* what;
    bool sphereA, sphereB;
    glm::vec3 at, centerB;
    bool touch;
  };
  // Unit shapes touch below a centre distance of 1: an offset of -0.7 brings 1.6 down to 0.9. For
  // spheres (0.7, 0.7) is 0.99 away and (0.8, 0.8) is 1.13. The sphere at the corner is 0.4 from
  // it on each axis, about 0.69 in all and more than its radius of 0.5, although the bounding
  // boxes overlap.
  const Case cases[] = {
      {"boxes overlapping", false, false, {0.9f, 0, 0}, {}, true},
      {"boxes apart", false, false, {1.1f, 0, 0}, {}, false},
      {"box offset into reach", false, false, {1.6f, 0, 0}, {-0.7f, 0, 0}, true},
      {"box offset out of reach", false, false, {0.5f, 0, 0}, {1.2f, 0, 0}, false},
      {"spheres", true, true, {0.7f, 0.7f, 0}, {}, true},
      {"spheres diagonal apart", true, true, {0.8f, 0.8f, 0}, {}, false},
      {"sphere near box corner, outside", false, true, {0.9f, 0.9f, 0.9f}, {}, false},
      {"sphere on box face", false, true, {0.95f, 0, 0}, {}, true},
      {"sphere offset", true, true, {3, 0, 0}, {-2.5f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_hits.clear();
    GameObject* a = c.sphereA ? Ball("a", {0, 0, 0}) : Box("a", {0, 0, 0});
    GameObject* b = c.sphereB ? Ball("b", c.at, 0.5f, c.centerB) : Box("b", c.at, glm::vec3(1.f), c.centerB);
    Steps();
    // The object made first, a, is told first.
    EXPECT_EQ(g_hits, c.touch ? (Hits{"a>b", "b>a"}) : Hits{});
    engine::Destroy(a);
    engine::Destroy(b);
    // Lets the destruction take effect, so the shapes of this case can't touch those of the next.
    world.RunFrames(1);
  }
}

TEST_F(TriggerTest, ScaleAndParentCount) {
  auto* parent = GameObject::Create("parent");
  parent->transform()->localPosition = {10, 0, 0};
  parent->transform()->localScale = glm::vec3(2.f);
  auto* child = GameObject::Create("child", parent->transform());
  child->transform()->localPosition = {1, 0, 0};  // world x 12
  child->AddComponent<BoxCollider>();              // world size 2: 11..13
  child->AddComponent<Toucher>();
  Box("probe", {13.9f, 0, 0});                     // 13.4..14.4
  Steps();
  EXPECT_TRUE(g_hits.empty());
  // Only the parent changes; the child's collider has to follow it in both place and size.
  parent->transform()->localScale = glm::vec3(3.f);  // child at world 13, size 3: 11.5..14.5
  Steps();
  EXPECT_EQ(g_hits, (Hits{"child>probe", "probe>child"}));
  // A quarter turn about y carries the child from +x of its parent to -z: world (10, 0, -3).
  g_hits.clear();
  // The turn also takes the child away from probe, which adds no entry: only the start of a
  // contact is recorded.
  parent->transform()->SetLocalEulerAngles({0, 90, 0});
  Box("behind", {10, 0, -4.9f});  // -5.4..-4.4 against the child's -4.5..-1.5
  Steps();
  EXPECT_EQ(g_hits, (Hits{"child>behind", "behind>child"}));
}

TEST_F(TriggerTest, OncePerContactUntilSeparated) {
  Box("wall", {0, 0, 0});
  GameObject* mover = Ball("mover", {-3, 0, 0});
  Steps();
  EXPECT_TRUE(g_hits.empty());
  mover->transform()->localPosition = {-0.8f, 0, 0};
  Steps();
  // Still overlapping after the move, so the contact goes on and nobody is told again.
  mover->transform()->localPosition = {0.2f, 0, 0};
  Steps();
  EXPECT_EQ(g_hits, (Hits{"wall>mover", "mover>wall"}));
  // At x 3 the two are apart for at least one step, which ends the contact; the return then counts
  // as new and brings the total to 4.
  mover->transform()->localPosition = {3, 0, 0};
  Steps();
  mover->transform()->localPosition = {0, 0, 0};
  Steps();
  EXPECT_EQ(g_hits.size(), 4u);
}

TEST_F(TriggerTest, InactiveAndDisabledTakeNoPart) {
  GameObject* a = Box("a", {0, 0, 0});
  GameObject* b = Box("b", {0.5f, 0, 0});
  b->SetActive(false);
  Steps();
  EXPECT_TRUE(g_hits.empty());
  b->SetActive(true);
  Steps();
  EXPECT_EQ(g_hits.size(), 2u);

  // Leaving through deactivation ends the contact: coming back is a new one.
  a->SetActive(false);
  Steps();
  a->SetActive(true);
  Steps();
  EXPECT_EQ(g_hits.size(), 4u);

  // Disabling only the collider ends the contact in the same way as deactivating the object, so
  // the total goes from 4 to 6.
  a->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps();
  a->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps();
  EXPECT_EQ(g_hits.size(), 6u);

  g_hits.clear();
  GameObject* d = Box("d", {-0.2f, 0, 0});
  // Only the listener is off. The collider of d still takes part, so a and b are told of it while
  // d's own two entries are missing.
  d->GetComponent<Toucher>()->SetEnabled(false);  // a disabled component hears nothing
  Steps();
  std::sort(g_hits.begin(), g_hits.end());
  EXPECT_EQ(g_hits, (Hits{"a>d", "b>d"}));
}

// Checks that contacts found for a step are looked at again before they are reported, since a
// handler called earlier in the step may have changed its object.
TEST_F(TriggerTest, WhatAHandlerDoesToItsObjectDecidesItsLaterContactsOfTheStep) {
  enum How { MarkObject, RemoveCollider, Deactivate };
  const struct {
    How how;
    const char* name;
    Hits hits;
  } cases[] = {
      // Marked for removal, the bot lives to the end of the frame and meets block2 as well.
      {MarkObject, "mark", {"bot>block1", "block1>bot", "bot>block2", "block2>bot"}},
      // Without its collider, or inactive, it touches nothing more; block2 never hears of it.
      {RemoveCollider, "collider", {"bot>block1", "block1>bot"}},
      {Deactivate, "deactivate", {"bot>block1", "block1>bot"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_hits.clear();
    GameObject* bot = Ball("bot", {0, 0, 0}, 0.3f);
    // Takes the pointer and the case by value, because the function stays in the component after
    // this statement is over.
    bot->GetComponent<Toucher>()->react = [bot, how = c.how](GameObject*) {
      if (how == MarkObject) engine::Destroy(bot);
      if (how == RemoveCollider) engine::Destroy(bot->GetComponent<SphereCollider>());
      if (how == Deactivate) bot->SetActive(false);
    };
    // The ball reaches 0.3 to each side and the blocks begin at 0.1 and -0.1, so it touches both,
    // while the blocks are 1.2 apart and don't touch each other. Ref is used because a destroyed
    // object then tests false instead of leaving a dangling pointer.
    const std::vector<engine::Ref<GameObject>> all{bot, Box("block1", {0.6f, 0, 0}), Box("block2", {-0.6f, 0, 0})};
    Steps();
    // The bot meets block1 first: registered before block2.
    EXPECT_EQ(g_hits, c.hits);
    if (c.how == MarkObject) {
      EXPECT_FALSE(all[0]);
    }
    for (const auto& go : all) engine::Destroy(go.get());
    world.RunFrames(1);
  }
}

TEST_F(TriggerTest, ObjectsDoNotTouchThemselves) {
  GameObject* a = Box("a", {0, 0, 0});
  // The sphere lies inside the box of the same object, so they overlap, but such a pair is not a
  // contact.
  a->AddComponent<SphereCollider>();
  Steps();
  EXPECT_TRUE(g_hits.empty());
  // Nor once one of its colliders has gone and come back; another object meets both.
  a->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps();
  a->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps();
  EXPECT_TRUE(g_hits.empty());
  Ball("b", {0.2f, 0, 0}, 0.1f);
  Steps();
  std::sort(g_hits.begin(), g_hits.end());
  // Contacts are counted per pair of colliders: b meets the box and the sphere of a, which gives
  // two entries each way.
  EXPECT_EQ(g_hits, (Hits{"a>b", "a>b", "b>a", "b>a"}));
}

// A collider that is nowhere (an infinite position) takes no part, and the pairs of the
// colliders registered after it still name their own objects.
TEST_F(TriggerTest, AColliderAtInfinityIsLeftOutAndTheRestKeepTheirNames) {
  Box("a", {0, 0, 0});
  // Registered between a and b, so leaving it out must not shift the colliders behind it onto
  // other names.
  Box("lost", {std::numeric_limits<float>::infinity(), 0, 0});
  Box("b", {0.5f, 0, 0});
  Ball("c", {5, 0, 0});
  Ball("d", {5.5f, 0, 0});
  Steps();
  std::sort(g_hits.begin(), g_hits.end());
  EXPECT_EQ(g_hits, (Hits{"a>b", "b>a", "c>d", "d>c"}));
}

TEST_F(TriggerTest, GridFindsWhatAllPairsFinds) {
  // Mixed sizes, including colliders too large for the grid and far-apart clusters.
  engine::Random::Seed(7);
  // A fixed seed, so that the layout is repeatable.
  for (int i = 0; i < 600; ++i) {
    glm::vec3 at{engine::Random::Range(-20.f, 20.f), engine::Random::Range(-1.f, 1.f), engine::Random::Range(-20.f, 20.f)};
    // Moves every fiftieth object, 12 of the 600, into a second cluster far from the first.
    if (i % 50 == 0) at += glm::vec3(500.f, 0, -300.f);
    if (i % 3 == 0)
      Ball("s", at, engine::Random::Range(0.05f, 0.6f), {engine::Random::Range(-0.2f, 0.2f), 0, 0});
    else if (i % 97 == 0)
      Box("long", at, {40.f, 0.5f, 0.5f});
    else
      Box("b", at, {engine::Random::Range(0.1f, 1.5f), engine::Random::Range(0.1f, 1.f), engine::Random::Range(0.1f, 2.f)});
  }
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Current();
  // The reference answer, found by testing each pair. No frame has run, so the same colliders are
  // searched in both ways.
  const auto brute = physics->FindOverlapsAllPairs();
  // Makes sure there is something to compare: two empty lists would agree as well.
  ASSERT_GT(brute.size(), 100u);
  // The cell size may affect the work but not the result: the same pairs in the same order, with
  // cells far smaller than most shapes or wider than a whole cluster.
  for (float cell : {0.f, 0.05f, 0.7f, 3.f, 100.f}) {
    SCOPED_TRACE(cell);
    physics->cellSize = cell;
    const auto& grid = physics->FindOverlaps();
    ASSERT_EQ(grid.size(), brute.size());
    for (size_t i = 0; i < grid.size(); ++i) ASSERT_EQ(grid[i].key, brute[i].key);
  }
}

TEST_F(TriggerTest, ThousandsOfContactsComeOnceEachInKeyOrder) {
  // A line of unit boxes 0.3 apart: each touches the three on either side.
  constexpr int kBoxes = 1500;
  for (int i = 0; i < kBoxes; ++i) Box("b", {i * 0.3f, 0, 0});
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Current();
  const auto& found = physics->FindOverlaps();
  // Neighbours at 0.3, 0.6 and 0.9 overlap and the next at 1.2 doesn't. That makes 1499 + 1498 +
  // 1497 = 4494 pairs, each counted once.
  EXPECT_EQ(found.size(), size_t{kBoxes - 1 + kBoxes - 2 + kBoxes - 3});
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) {
      // Strictly rising keys prove two things at once: the pairs are sorted and none comes twice.
      ASSERT_LT(found[i - 1].key, found[i].key) << i;
    }
    glm::vec3 aMin, aMax, bMin, bMax;
    found[i].a->WorldBounds(aMin, aMax);
    found[i].b->WorldBounds(bMin, bMax);
    // Both boxes are 1 wide, so their left edges can't be more than 1 apart if they really
    // overlap.
    ASSERT_LE(std::abs(aMin.x - bMin.x), 1.f) << i;
  }
}

TEST(TriggerWorlds, EachRuntimeHasItsOwnWorld) {
  // A world ends with each round. Colliders or contacts left over from one would show in the next
  // as a count above 2 or as missing entries.
  for (int round = 0; round < 3; ++round) {
    g_hits.clear();
    engine::testing::World world;
    Box("a", {0, 0, 0});
    Box("b", {0.5f, 0, 0});
    world.RunFrames(3);
    EXPECT_EQ(g_hits, (Hits{"a>b", "b>a"})) << "round " << round;
    EXPECT_EQ(engine::PhysicsWorld::Current()->colliderCount(), 2);
  }
}

// A new object carries the tag "Untagged", and tags are compared with regard to case.
TEST_F(TriggerTest, TagsOnObjects) {
  GameObject* go = GameObject::Create("t");
  EXPECT_TRUE(go->CompareTag("Untagged"));
  go->SetTag("RedBot");
  EXPECT_TRUE(go->CompareTag("RedBot"));
  EXPECT_FALSE(go->CompareTag("redbot"));
  EXPECT_EQ(GameObject::FindWithTag("RedBot"), go);
}

// A shape set while its object sleeps, or on a collider made where no runtime ran, is the one
// that touches once the object wakes.
TEST(TriggerShapes, SetBeforeWakingOrOutsideARuntime) {
  // Made and given its radius before any World exists; Attach later hands it to an object in one.
  std::unique_ptr<engine::Component> made = SphereCollider::StaticType().create();
  static_cast<SphereCollider*>(made.get())->radius = 2.f;
  engine::testing::World world;
  g_hits.clear();
  GameObject* ball = GameObject::Create("ball");
  ball->Attach(std::move(made));
  ball->AddComponent<Toucher>();
  GameObject* box = GameObject::Create("box");
  // Put to sleep before the collider is added, so the size is set while the object is inactive.
  box->SetActive(false);
  // The box spans x 1.9 to 2.9, so the ball reaches it only if its radius of 2 was kept.
  box->transform()->localPosition = {2.4f, 0, 0};
  auto* c = box->AddComponent<BoxCollider>();
  c->size = glm::vec3(1.f);
  box->AddComponent<Toucher>();
  world.RunFrames(3);
  EXPECT_TRUE(g_hits.empty());
  // A sleeping object's collider isn't counted; the box joins once it is activated, and the
  // contact starts then.
  EXPECT_EQ(engine::PhysicsWorld::Current()->colliderCount(), 1);
  box->SetActive(true);
  world.RunFrames(3);
  std::sort(g_hits.begin(), g_hits.end());
  EXPECT_EQ(g_hits, (Hits{"ball>box", "box>ball"}));
  EXPECT_FLOAT_EQ(ball->GetComponent<SphereCollider>()->radius, 2.f);
  EXPECT_EQ(c->size, glm::vec3(1.f));
}

}  // namespace
