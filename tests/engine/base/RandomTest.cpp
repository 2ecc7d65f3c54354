/*
 * Checks that reseeding engine::Random repeats its sequence, and that integer ranges exclude their
 * upper bound.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, SeededAndInRange) {
  engine::Random::Seed(7);
  int first[5];
  for (int& v : first) v = engine::Random::Range(0, 1000);
  engine::Random::Seed(7);
  for (int v : first) EXPECT_EQ(engine::Random::Range(0, 1000), v);

  bool sawMax = false;
  for (int i = 0; i < 10000; ++i) {
    int v = engine::Random::Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);  // exclusive upper bound
    // Six values are possible, so 10,000 draws that miss 2 would mean it cannot come up.
    sawMax |= v == 2;
    float f = engine::Random::Range(0.6f, 0.8f);
    ASSERT_GE(f, 0.6f);
    ASSERT_LE(f, 0.8f);
  }
  EXPECT_TRUE(sawMax);
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  // A reversed range gives its first argument.
  EXPECT_EQ(engine::Random::Range(5, 2), 5);
}

}  // namespace
