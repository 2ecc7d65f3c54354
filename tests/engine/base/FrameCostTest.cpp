/*
 * Checks that nested CostScope objects charge time to the innermost kind only, using waits of
 * known length. The counters come from FrameCosts::Current and are not created here, so the test
 * clears them before it measures.
 */
#include "engine/base/FrameCost.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using engine::Cost;

// Returns no sooner than d but may overrun, so the tests use d only for lower bounds.
void Spin(std::chrono::microseconds d) {
  const auto end = Clock::now() + d;
  while (Clock::now() < end) {
  }
}

size_t K(Cost c) { return static_cast<size_t>(c); }

// A scene load that copies templates: each kind holds its own time, nothing is counted twice.
TEST(FrameCostTest, NestedScopesCountOnlyTheirOwnTime) {
  auto& costs = engine::FrameCosts::Current();
  costs.Clear();
  const auto t0 = Clock::now();
  {
    engine::CostScope load(Cost::SceneLoad);
    Spin(std::chrono::microseconds(200));
    for (int i = 0; i < 2; ++i) {
      engine::CostScope copy(Cost::Instantiate);
      Spin(std::chrono::microseconds(300));
    }
  }
  const auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  EXPECT_EQ(costs.count[K(Cost::SceneLoad)], 1);
  EXPECT_EQ(costs.count[K(Cost::Instantiate)], 2);
  EXPECT_GE(costs.ns[K(Cost::Instantiate)], 600'000);
  EXPECT_GE(costs.ns[K(Cost::SceneLoad)], 200'000);
  // If the inner 600 us were charged to SceneLoad as well, the sum would be 1400 us against a
  // total of about 800.
  EXPECT_LE(costs.ns[K(Cost::SceneLoad)] + costs.ns[K(Cost::Instantiate)], total);
  EXPECT_EQ(costs.ns[K(Cost::Save)], 0);
  costs.Clear();
  EXPECT_EQ(costs.count[K(Cost::SceneLoad)], 0);
  EXPECT_EQ(costs.ns[K(Cost::Instantiate)], 0);
}

}  // namespace
