// What a component's creation and enable hooks see of the subtree being activated with it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;
using Calls = std::vector<std::string>;

// Global because components made from a template have no way to be handed a test's own list.
// Shared by the tests here, so SetUp empties it.
Calls g_calls;

// Logs its hooks under the id it has when they run. A test that wants another id must set it while
// the object is inactive, before the hooks are called.
struct Part : engine::Component {
  KV_COMPONENT(Part)
 public:
  std::string id = "part";
  // Optional; runs after the call is logged, so whatever it sets off is logged later.
  std::function<void(Part&)> onEnable;
  void OnCreate() override { g_calls.push_back(id + ".create"); }
  void OnEnable() override {
    g_calls.push_back(id + ".enable");
    if (onEnable) onEnable(*this);
  }
};

KV_DESCRIBE(Part, "test.ActivationPart", engine::Component) { type.Field("id", &Part::id); }

/// Looks for a Part below it from its own hooks.
struct Finder : engine::Component {
  KV_COMPONENT(Finder)
 public:
  // Both start false, so a hook that never ran fails the test just as one that found nothing.
  bool foundAtCreate = false, foundAtEnable = false;
  void OnCreate() override { foundAtCreate = GetComponentInChildren<Part>() != nullptr; }
  void OnEnable() override { foundAtEnable = GetComponentInChildren<Part>() != nullptr; }
};

KV_DESCRIBE(Finder, "test.ActivationFinder", engine::Component) {}

class ActivationTest : public ::testing::Test {
 protected:
  // The World member is already built at this point, and each test gets a new one.
  void SetUp() override { g_calls.clear(); }
  engine::testing::World world;
};

TEST_F(ActivationTest, HooksFindComponentsOfTheChildrenActivatedWithThem) {
  struct Case {
    const char* how;
    std::function<Finder*()> make;
  } cases[] = {
      {"AddComponent",
       [] {
         // The parent is active from the start, so the child and its Part come first and the
         // Finder last: its hooks run within AddComponent.
         GameObject* parent = GameObject::Create("Parent");
         GameObject::Create("Child", parent->transform())->AddComponent<Part>();
         return parent->AddComponent<Finder>();
       }},
      {"SetActive",
       [] {
         GameObject* parent = GameObject::Create("Parent");
         // Holds back the Finder's hooks until the whole subtree stands. The Part sits two levels
         // down, so a look at direct children alone would miss it.
         parent->SetActive(false);
         auto* finder = parent->AddComponent<Finder>();
         GameObject* child = GameObject::Create("Child", parent->transform());
         GameObject::Create("Grandchild", child->transform())->AddComponent<Part>();
         parent->SetActive(true);
         return finder;
       }},
      {"SetParent",
       [] {
         GameObject* holder = GameObject::Create("Holder");
         holder->SetActive(false);
         // Active itself but not in the hierarchy, because its holder is inactive. Moving it to
         // the top level is what activates it.
         GameObject* parent = GameObject::Create("Parent", holder->transform());
         auto* finder = parent->AddComponent<Finder>();
         GameObject::Create("Child", parent->transform())->AddComponent<Part>();
         parent->transform()->SetParent(nullptr);
         return finder;
       }},
      {"Instantiate",
       [] {
         // The type names are those given to KV_DESCRIBE above; the template finds the components
         // by them.
         auto t = engine::Template::Parse(engine::Json::parse(R"({
           "name": "Parent", "components": [{"type": "test.ActivationFinder"}],
           "children": [{"name": "Child", "children": [
             {"name": "Grandchild", "components": [{"type": "test.ActivationPart"}]}]}]})"),
                                          "Parent.json");
         return engine::Instantiate(t)->GetComponent<Finder>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Finder* finder = c.make();
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->foundAtCreate);
    EXPECT_TRUE(finder->foundAtEnable);
  }
}

TEST_F(ActivationTest, ParentFirstChildrenInOrderAndAChildItDeactivatesWaits) {
  GameObject* root = GameObject::Create("Root");
  // Kept inactive while it is built, so that each id is set before the hooks log it.
  root->SetActive(false);
  auto* p = root->AddComponent<Part>();
  p->id = "p";
  GameObject* a = GameObject::Create("A", root->transform());
  a->AddComponent<Part>()->id = "a";
  GameObject* a1 = GameObject::Create("A1", a->transform());
  a1->AddComponent<Part>()->id = "a1";
  GameObject::Create("B", root->transform())->AddComponent<Part>()->id = "b";
  p->onEnable = [a](Part&) {
    // A already counts as active although none of its own hooks has run: the state of the subtree
    // changes before the hooks are called.
    EXPECT_TRUE(a->activeInHierarchy());
    a->SetActive(false);
  };

  root->SetActive(true);
  // Switching A off midway skips both A and A1, without a create call, and the walk goes on to B.
  EXPECT_EQ(g_calls, (Calls{"p.create", "p.enable", "b.create", "b.enable"}));
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_FALSE(a1->activeInHierarchy());

  g_calls.clear();
  a->SetActive(true);
  // The create hooks held back earlier run now, parent before child; p and b are not called again.
  EXPECT_EQ(g_calls, (Calls{"a.create", "a.enable", "a1.create", "a1.enable"}));
  world.RunFrames(1);  // all four start once, nothing breaks
}

}  // namespace
