// A crowd walking through gates into blocks: the whole frame (agents, fixed steps with trigger
// contacts, handlers) per frame, and the grid broadphase beside testing every pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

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

// One simulated second, timed alone: the crowd is built afresh (untimed) for every iteration.
void BM_CrowdFrame(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  double total = 0, best = 1e30;
  int iterations = 0;
  for (auto _ : state) {
    auto world = std::make_unique<engine::testing::World>();
    BuildCrowd(bots);
    world->RunFrames(1);  // starts: every bot sets its destination
    const double s = Seconds([&] { world->RunFrames(60); }, 1);
    state.SetIterationTime(s);
    total += s;
    best = std::min(best, s);
    ++iterations;
    state.counters["colliders_left"] = engine::PhysicsWorld::Current()->colliderCount();
  }
  state.counters["ms_per_frame"] = total / (iterations * 60.0) * 1e3;
  // On a shared machine the mean carries other programs' load; the best run is the steadier figure.
  state.counters["best_ms_per_frame"] = best / 60.0 * 1e3;
}
BENCHMARK(BM_CrowdFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
BENCHMARK(BM_BroadphaseVsAllPairs)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
