#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/SlabPool.h"

namespace {

using engine::SlabPool;

TEST(SlabPoolTest, HandsOutBlocksInAddressOrderAndReturnsEmptySlabs) {
  SlabPool pool(96, 10);
  std::vector<char*> blocks;
  for (int i = 0; i < 30; ++i) blocks.push_back(static_cast<char*>(pool.Allocate()));
  EXPECT_EQ(pool.slabCount(), 3u);
  for (size_t i = 1; i < 10; ++i) EXPECT_EQ(blocks[i] - blocks[i - 1], 96);
  EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());

  // Once the slabs are full, a freed block is the next one handed out; a slab goes with its last.
  pool.Free(blocks[3]);
  EXPECT_EQ(pool.Allocate(), blocks[3]);
  for (size_t i = 10; i < 20; ++i) pool.Free(blocks[i]);
  EXPECT_EQ(pool.slabCount(), 2u);
  blocks.erase(blocks.begin() + 10, blocks.begin() + 20);
  for (char* b : blocks) std::memset(b, 0x5a, 96);  // the rest stay writable and apart
  EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (char* b : blocks) pool.Free(b);
  EXPECT_EQ(pool.slabCount(), 0u);
}

// Any order of making and freeing, from several threads at once: every live block is distinct and
// keeps what was written into it, and nothing is held once all are freed.
TEST(SlabPoolTest, RandomChurnFromSeveralThreads) {
  SlabPool pool(40, 64);
  auto churn = [&pool](uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<std::pair<unsigned char*, unsigned char>> live;
    for (int step = 0; step < 20000; ++step) {
      if (live.empty() || below(100) < 55) {
        auto* b = static_cast<unsigned char*>(pool.Allocate());
        const auto mark = static_cast<unsigned char>(below(256));
        std::memset(b, mark, 40);
        live.emplace_back(b, mark);
      } else {
        const size_t i = below(live.size());
        unsigned char* b = live[i].first;
        const unsigned char mark = live[i].second;
        ASSERT_TRUE(std::all_of(b, b + 40, [mark](unsigned char c) { return c == mark; }));
        pool.Free(b);
        live[i] = live.back();
        live.pop_back();
      }
    }
    for (const auto& [b, m] : live) {
      const unsigned char mark = m;
      ASSERT_TRUE(std::all_of(b, b + 40, [mark](unsigned char c) { return c == mark; }));
      pool.Free(b);
    }
  };
  std::vector<std::thread> threads;
  for (uint32_t t = 1; t <= 4; ++t) threads.emplace_back(churn, t);
  for (auto& t : threads) t.join();
  EXPECT_EQ(pool.slabCount(), 0u);
}

TEST(SlabPoolDeathTest, FreeingABlockThatIsNotThePoolsStops) {
  SlabPool pool(32, 8);
  void* mine = pool.Allocate();
  int elsewhere = 0;
  EXPECT_DEATH(pool.Free(&elsewhere), "not the pool's");
  pool.Free(mine);
}

}  // namespace
