#include "engine/base/SharedName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::SharedName;

// Holders of one text share it; each keeps its own text through renames and the others' going.
TEST(SharedName, HoldersKeepTheirTextWhileOthersComeAndGo) {
  auto a = std::make_unique<SharedName>("Bot");
  SharedName b("Bot");
  EXPECT_EQ(&a->str(), &b.str());  // one copy
  SharedName c = b;
  b = SharedName("Gate");
  EXPECT_EQ(b.str(), "Gate");
  EXPECT_EQ(c.str(), "Bot");
  a.reset();
  EXPECT_EQ(c.str(), "Bot");
  const SharedName& same = c;
  c = same;  // assigning itself keeps it
  EXPECT_EQ(c.str(), "Bot");
  // After every holder went, the same text is made afresh and reads right.
  c = SharedName();
  EXPECT_EQ(c.str(), "");
  EXPECT_EQ(SharedName("Bot").str(), "Bot");
  EXPECT_EQ(SharedName("").str(), "");
  EXPECT_TRUE(SharedName("x") == "x");
}

TEST(SharedName, ManyHoldersOfManyTexts) {
  std::vector<SharedName> names;
  for (int i = 0; i < 1000; ++i) names.emplace_back("n" + std::to_string(i % 7));
  for (int i = 0; i < 1000; i += 2) names[static_cast<size_t>(i)] = SharedName("other");
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(names[static_cast<size_t>(i)].str(), i % 2 ? "n" + std::to_string(i % 7) : "other");
}

}  // namespace
