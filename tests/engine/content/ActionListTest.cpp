/*
 * Exercises engine::ActionList and SendMessageUpwards, which both call component operations by
 * name. List entries come from a template's JSON or from code, and Invoke runs them in order.
 * Target components record what they receive in calls, which the tests compare with the expected
 * sequence. The count of logged errors tells an entry that was quietly skipped from one that
 * failed.
 */
#include "ContentFixture.h"

namespace content_test {
namespace {

using engine::GameObject;
using Calls = std::vector<std::string>;

// Eight entries over three children. Flag names its component outright, while the other component
// operations leave it to be found from the object. Gone is a target as well as the argument of
// Take, so destroying it later tests both roles.
constexpr const char* kPanel = R"({
  "name": "Panel",
  "components": [{"type": "ContentTest.Holder", "fields": {"actions": [
    {"target": {"ref": "t"}, "op": "Ping"},
    {"target": {"ref": "t"}, "op": "Add", "arg": 3},
    {"target": {"ref": "t"}, "op": "Scale", "arg": 2},
    {"target": {"ref": "t"}, "op": "Say", "arg": "hi"},
    {"target": {"ref": "gone"}, "component": "ContentTest.Target", "op": "Flag", "arg": true},
    {"target": {"ref": "other"}, "op": "Take", "arg": {"ref": "gone"}},
    {"target": {"ref": "t"}, "op": "Ping"},
    {"target": {"ref": "gone"}, "op": "SetActive", "arg": false}
  ]}}],
  "children": [
    {"name": "T", "id": "t", "components": [{"type": "ContentTest.Target"}]},
    {"name": "Gone", "id": "gone", "components": [{"type": "ContentTest.Target"}]},
    {"name": "Other", "id": "other", "components": [{"type": "ContentTest.Target"}]}
  ]
})";

TEST_F(ContentTest, ActionListCallsOperationsInOrderAndSkipsDeadTargets) {
  Write("templates/Panel.json", kPanel);
  GameObject* panel = engine::Instantiate(engine::Assets::LoadTemplate("Panel"));
  // This copy is never invoked, so a change in it would mean that references crossed from one copy
  // to the other.
  GameObject* twin = engine::Instantiate(engine::Assets::LoadTemplate("Panel"));
  ASSERT_TRUE(panel && twin);
  auto* h = panel->GetComponent<Holder>();
  Target* t = TargetOnChild(panel, "T");
  Target* gone = TargetOnChild(panel, "Gone");
  Target* other = TargetOnChild(panel, "Other");
  int added = 0;
  // Entries added by code run after the content ones, which puts "code" last in the expected
  // calls.
  h->actions.Add([&] { t->calls.push_back("code"); });
  const int handle = h->actions.Add([&] { ++added; });

  h->actions.Invoke();
  EXPECT_EQ(t->calls, (Calls{"Ping", "Add 3", "Scale 2.00", "Say hi", "Ping", "code"}));
  EXPECT_EQ(gone->calls, Calls{"Flag on"});
  EXPECT_EQ(other->calls, Calls{"Take Gone"});
  EXPECT_FALSE(gone->gameObject()->activeSelf());
  EXPECT_EQ(added, 1);
  // Each copy's entries target that copy.
  EXPECT_TRUE(TargetOnChild(twin, "T")->calls.empty());
  EXPECT_TRUE(twin->transform()->Find("Gone")->gameObject()->activeSelf());

  h->actions.Remove(handle);
  // A frame runs after Destroy, so the next Invoke meets a target that is already gone.
  engine::Destroy(gone->gameObject());
  world.RunFrames(1);
  t->calls.clear();
  h->actions.Invoke();
  // Flag and SetActive had the destroyed object as their target and are skipped without an error;
  // the entries around them keep their order.
  EXPECT_EQ(t->calls, (Calls{"Ping", "Add 3", "Scale 2.00", "Say hi", "Ping", "code"}));
  EXPECT_EQ(other->calls, (Calls{"Take Gone", "Take none"}));  // a gone argument reads as none
  EXPECT_EQ(added, 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);

  // Content entries stay when the code-added ones go.
  h->actions.RemoveAdded();
  // Eight content entries plus the one remaining lambda made nine; only the lambda goes.
  EXPECT_EQ(h->actions.size(), 8u);
}

TEST_F(ContentTest, ActionListEntriesAddedByCodeAndAFailingEntry) {
  GameObject* go = GameObject::Create("Go");
  auto* t = go->AddComponent<Target>();
  engine::ActionList list;
  list.Add(t, "Add", 5);
  list.Add(t, "Add", std::string("five"));  // does not fit: logged, the rest still run
  list.Add(go, "Flag", false);              // an object target reaches its components
  // The exception is caught for this entry alone and logged, so the SetActive after it still runs.
  list.Add([&] { throw std::runtime_error("boom"); });
  list.Add(go, "SetActive", false);
  list.Invoke();
  EXPECT_EQ(t->calls, (Calls{"Add 5", "Flag off"}));
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "does not fit \"Add\""), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "boom"), 1);
}

TEST_F(ContentTest, EntriesMayChangeTheListWhileItRuns) {
  engine::ActionList list;
  int runs = 0;
  int second = 0;
  list.Add([&] {
    ++runs;
    // Captured by reference: second gets its handle after this lambda is added but before Invoke
    // runs it.
    list.Remove(second);
    list.Add([&] { ++runs; });
  });
  second = list.Add([&] { ++runs; });
  list.Invoke();
  EXPECT_EQ(runs, 2);  // the snapshot still held the second entry; the new one waits
  // Two entries, less the removed one, plus the new one.
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(ContentTest, SendMessageUpwardsReachesRegisteredOperationsByName) {
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid", root->transform());
  GameObject* leaf = GameObject::Create("Leaf", mid->transform());
  auto* top = root->AddComponent<Target>();
  auto* middle = mid->AddComponent<Target>();
  mid->AddComponent<Holder>();  // has no such operation: not called, no error
  // Leaf has no Target, so the call climbs. Both Mid and Root receive it, which shows that the
  // first match does not end the climb.
  leaf->SendMessageUpwards("Add", 7);
  leaf->SendMessageUpwards("Nobody");
  EXPECT_EQ(top->calls, Calls{"Add 7"});
  EXPECT_EQ(middle->calls, Calls{"Add 7"});
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace content_test
