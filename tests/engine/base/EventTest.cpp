/*
 * Checks the order, removal and re-entrancy rules of engine::Event by letting handlers append to a
 * log or raise a counter, then comparing the result. Member-function handlers are removed by
 * naming object and method again, lambdas by the id that Add returned or by an owner pointer. Each
 * test builds its own Event, so no state passes between them.
 */
#include "engine/base/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
  // Not owned: the vector has to outlive each Invoke that reaches this recorder.
  std::vector<std::string>* out;
  std::string name;
  void On(int v) { out->push_back(name + std::to_string(v)); }
};

TEST(EventTest, RaiseWithNoHandlerDoesNothing) {
  engine::Event<int> e;
  EXPECT_TRUE(e.empty());
  e.Invoke(1);
}

TEST(EventTest, OrderIdentityAndRemoval) {
  std::vector<std::string> out;
  Recorder a{&out, "a"}, b{&out, "b"};
  engine::Event<int> e;
  e.Add(&a, &Recorder::On);
  e.Add(&b, &Recorder::On);
  e.Add(&a, &Recorder::On);  // a plain list: the same handler again is a second entry
  e.Invoke(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
  EXPECT_EQ(e.count(), 3u);

  // One removal takes one entry, the most recent; b's removal does not touch a's.
  e.Remove(&a, &Recorder::On);
  out.clear();
  e.Invoke(2);
  EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));

  e.Remove(&b, &Recorder::On);
  e.Remove(&b, &Recorder::On);  // not there: nothing
  out.clear();
  e.Invoke(3);
  EXPECT_EQ(out, (std::vector<std::string>{"a3"}));
  e.Remove(&a, &Recorder::On);
  EXPECT_TRUE(e.empty());
}

TEST(EventTest, ChangesDuringARaiseWaitForTheNext) {
  engine::Event<> e;
  std::vector<std::string> out;
  // Captured by reference, because Add returns the id only after the lambda has been built.
  engine::Event<>::HandlerId self = 0;
  self = e.Add([&] {
    out.push_back("self");
    e.Remove(self);
    e.Add([&] { out.push_back("added"); });
  });
  e.Add([&] { out.push_back("second"); });
  e.Invoke();
  EXPECT_EQ(out, (std::vector<std::string>{"self", "second"}));
  out.clear();
  e.Invoke();
  EXPECT_EQ(out, (std::vector<std::string>{"second", "added"}));
}

TEST(EventTest, RemoveOwnerDropsAllOfOneOwner) {
  engine::Event<> e;
  int owner = 0, calls = 0;
  e.Add([&] { ++calls; }, &owner);
  e.Add([&] { ++calls; }, &owner);
  // Has no owner, so RemoveOwner leaves it. Adding 10 instead of 1 exposes an owned handler that
  // survived: the total would be 11 or 12.
  e.Add([&] { calls += 10; });
  e.RemoveOwner(&owner);
  e.Invoke();
  EXPECT_EQ(calls, 10);
}

}  // namespace
