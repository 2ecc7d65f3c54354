// A crowd walking through gates into blocks: the whole frame (agents, fixed steps with trigger
// contacts, handlers) per frame, and the grid broadphase beside testing every pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CountingHeap.h"
#include "Spread.h"
#include "engine/physics/Collider.h"
#include "engine/physics/NavAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/World.h"
#include "gameplay/crowd/Bot.h"
#include "gameplay/crowd/Caslte.h"
#include "gameplay/crowd/MidBlocks.h"
#include "gameplay/crowd/walls.h"

namespace {

using engine::GameObject;

struct Field {
  int bots = 0;
  float width = 0;
};

// Bots in lanes 0.3 apart, rows 0.3 apart, walking +z at 2 units/s; a gate row every 1.5 units
// (each bot crosses one or two per second); a row of blocks every 6 units takes a share of them.
Field BuildCrowd(int bots) {
  const int lanes = static_cast<int>(std::ceil(std::sqrt(bots * 2.0)));
  const int rows = (bots + lanes - 1) / lanes;
  const float width = lanes * 0.3f;
  const float depth = rows * 0.3f;
  auto* castle = GameObject::Create("Caslte");
  castle->SetTag("Castle");
  castle->transform()->localPosition = {width / 2, 0, depth + 100};
  for (int i = 0; i < bots; ++i) {
    auto* go = GameObject::Create("Bot");
    go->transform()->localPosition = {(i % lanes) * 0.3f, 0, (i / lanes) * 0.3f};
    go->AddComponent<engine::SphereCollider>()->radius = 0.1f;
    go->AddComponent<engine::NavAgent>()->speed = 2.f;
    go->AddComponent<Bot>();
  }
  for (float z = 0.75f; z < depth + 3; z += 1.5f)
    for (float x = 0; x < width; x += 1.f) {
      auto* gate = GameObject::Create("Gate");
      gate->transform()->localPosition = {x + 0.5f, 0, z};
      gate->AddComponent<walls>()->Number = 2;
      auto* pane = GameObject::Create("Pane", gate->transform());
      pane->SetTag("Wall");
      pane->AddComponent<engine::BoxCollider>()->size = {0.9f, 0.6f, 0.2f};
    }
  for (float z = 3.1f; z < depth + 3; z += 6.f)
    for (float x = 0; x < width; x += 3.f) {
      auto* block = GameObject::Create("Block");
      block->SetTag("Mid");
      block->transform()->localPosition = {x + 1.5f, 0, z};
      block->AddComponent<engine::BoxCollider>()->size = {0.6f, 0.5f, 0.5f};
      block->AddComponent<MidBlocks>()->blockpower = 1000000;
    }
  return {bots, width};
}

double Seconds(const std::function<void()>& fn, int repeat) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeat;
}

struct CrowdRun {
  double seconds;   // of 60 frames
  double botBytes;  // heap at its peak, a bot
  int collidersLeft;
};

// One simulated second, timed alone, of a crowd built afresh (untimed).
CrowdRun RunCrowd(int bots) {
  const size_t before = bench_heap::liveBytes;
  auto world = std::make_unique<engine::testing::World>();
  BuildCrowd(bots);
  world->RunFrames(1);  // starts: every bot sets its destination
  size_t peak = bench_heap::liveBytes;
  const double s = Seconds([&] { world->RunFrames(60); }, 1);
  peak = std::max(peak, bench_heap::liveBytes);
  return {s, static_cast<double>(peak - before) / bots, engine::PhysicsWorld::Current()->colliderCount()};
}

// Reports the median and the spread (fastest, slowest) of the runs: the shared machine's load
// shows in the spread, not in a mean.
void BM_CrowdFrame(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  std::vector<double> frameMs, botNs, botBytes;
  for (auto _ : state) {
    const CrowdRun run = RunCrowd(bots);
    state.SetIterationTime(run.seconds);
    frameMs.push_back(run.seconds / 60.0 * 1e3);
    botNs.push_back(run.seconds / 60.0 / bots * 1e9);
    botBytes.push_back(run.botBytes);
    state.counters["colliders_left"] = run.collidersLeft;
  }
  const Spread ms = SpreadOf(frameMs), ns = SpreadOf(botNs), bytes = SpreadOf(botBytes);
  state.counters["ms_per_frame"] = ms.median;
  state.counters["ms_min"] = ms.min;
  state.counters["ms_max"] = ms.max;
  state.counters["ns_per_bot"] = ns.median;
  state.counters["ns_per_bot_min"] = ns.min;
  state.counters["ns_per_bot_max"] = ns.max;
  state.counters["bytes_per_bot"] = bytes.median;
  std::printf("crowd %d bots: %.3f ms/frame median (%.3f..%.3f), %.1f ns/bot median (%.1f..%.1f), %.0f bytes/bot, %zu runs\n",
              bots, ms.median, ms.min, ms.max, ns.median, ns.min, ns.max, bytes.median, frameMs.size());
}

// How a bot's cost grows with the crowd, measured so that the machine's load falls on both sizes
// alike: each round times the small crowd (the median of a few runs) right before the large one,
// and the figure is the median of the rounds' ratios.
int Scaling(int small, int large, int rounds) {
  std::vector<double> ratios, smallNs, largeNs;
  for (int r = 0; r < rounds; ++r) {
    std::vector<double> few;
    for (int k = 0; k < 5; ++k) few.push_back(RunCrowd(small).seconds / 60.0 / small * 1e9);
    const double a = SpreadOf(few).median;
    const double b = RunCrowd(large).seconds / 60.0 / large * 1e9;
    smallNs.push_back(a);
    largeNs.push_back(b);
    ratios.push_back(b / a);
  }
  const Spread q = SpreadOf(ratios), a = SpreadOf(smallNs), b = SpreadOf(largeNs);
  std::printf("scaling %d -> %d bots: %.3fx per bot median (%.3f..%.3f) over %d rounds; %.1f ns/bot (%.1f..%.1f) -> %.1f ns/bot (%.1f..%.1f)\n",
              small, large, q.median, q.min, q.max, rounds, a.median, a.min, a.max, b.median, b.min, b.max);
  return 0;
}

// The same contacts found both ways on one crowd, mid-walk.
void BM_BroadphaseVsAllPairs(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  engine::testing::World world;
  BuildCrowd(bots);
  world.RunFrames(20);
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Current();
  size_t gridPairs = 0, brutePairs = 0;
  double grid = 0, brute = 0;
  for (auto _ : state) {
    // Best of a few rounds each, for the same reason as above.
    grid = brute = 1e30;
    for (int round = 0; round < 5; ++round) {
      grid = std::min(grid, Seconds([&] { gridPairs = physics->FindOverlaps().size(); }, 10));
      brute = std::min(brute, Seconds([&] { brutePairs = physics->FindOverlapsAllPairs().size(); }, 1));
    }
  }
  if (gridPairs != brutePairs) state.SkipWithError("the grid and all pairs disagree");
  state.counters["colliders"] = physics->colliderCount();
  state.counters["contacts"] = static_cast<double>(gridPairs);
  state.counters["grid_us"] = grid * 1e6;
  state.counters["allpairs_us"] = brute * 1e6;
  state.counters["ratio"] = brute / grid;
}

}  // namespace

// `bench_crowd [bots] [runs] [benchmark flags]`: one crowd of `bots` (1,000 to 100,000) timed over
// `runs` fresh builds; without a count, the usual sizes and the broadphase comparison.
// `bench_crowd scaling [rounds]`: the per-bot cost at 100,000 bots against 1,000, in rounds.
int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "scaling") == 0) {
    const long rounds = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 7;
    if (rounds < 1) {
      std::fprintf(stderr, "rounds must be at least 1\n");
      return 2;
    }
    return Scaling(1000, 100000, static_cast<int>(rounds));
  }
  std::vector<char*> rest{argv[0]};
  std::vector<long> counts;
  long runs = 7;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long v = std::strtol(argv[i], &end, 10);
    if (argv[i][0] != '-' && end && *end == '\0') {
      if (counts.empty()) counts.push_back(v);
      else runs = v;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!counts.empty() && (counts[0] < 1000 || counts[0] > 100000 || runs < 1)) {
    std::fprintf(stderr, "bots must be 1000 to 100000 and runs at least 1\n");
    return 2;
  }
  const bool single = !counts.empty();
  if (!single) counts = {1000, 5000, 20000};
  for (long n : counts)
    benchmark::RegisterBenchmark("BM_CrowdFrame", BM_CrowdFrame)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(runs);
  if (!single)
    for (long n : counts)
      benchmark::RegisterBenchmark("BM_BroadphaseVsAllPairs", BM_BroadphaseVsAllPairs)
          ->Arg(n)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
