#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::Component;
using engine::ComponentList;
using engine::GameObject;

struct Plain : Component {
  KV_COMPONENT(Plain)
};
KV_DESCRIBE(Plain, "test.Plain", Component) {}

std::vector<Component*> Entries(const ComponentList& list) {
  std::vector<Component*> out;
  for (auto& c : list) out.push_back(c.get());
  return out;
}

// Entries keep their order while the list moves from inside the object to a block of its own.
TEST(ComponentListTest, KeepsOrderThroughGrowthAndErase) {
  engine::testing::World world;
  ComponentList list;
  std::vector<Component*> made;
  for (int i = 0; i < 9; ++i) {
    made.push_back(new Plain());
    list.push_back(std::unique_ptr<Component>(made.back()));
    ASSERT_EQ(Entries(list), made) << "after " << i + 1;
  }
  for (size_t at : {size_t{0}, size_t{3}, size_t{6}}) {
    list.erase(list.begin() + at);
    made.erase(made.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(Entries(list), made) << "erased at " << at;
  }
}

// The counts are 16 bits: growth has to stop at the largest count rather than wrap to zero.
TEST(ComponentListTest, FillsUpToItsLimit) {
  ComponentList list;
  for (size_t i = 0; i < ComponentList::kMaxSize; ++i) {
    ASSERT_FALSE(list.full()) << i;
    list.push_back(nullptr);
  }
  EXPECT_TRUE(list.full());
  EXPECT_EQ(list.size(), ComponentList::kMaxSize);
  EXPECT_EQ(static_cast<size_t>(list.end() - list.begin()), ComponentList::kMaxSize);
}

TEST(ComponentListTest, FullObjectRefusesAnotherComponent) {
  engine::testing::World world;
  GameObject* go = GameObject::Create("crowded");
  go->SetActive(false);  // no hooks: only the count matters
  while (go->components().size() < ComponentList::kMaxSize) ASSERT_NE(go->AddComponent<Plain>(), nullptr);
  EXPECT_EQ(go->AddComponent<Plain>(), nullptr);
  EXPECT_EQ(go->components().size(), ComponentList::kMaxSize);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "\"crowded\" already has 65535 components"), 1);
  EXPECT_NE(go->transform(), nullptr);
  engine::Destroy(go);
  world.RunFrames(1);
}

}  // namespace
