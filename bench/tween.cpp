// Tween advance cost: 10,000 and 100,000 running tweens over 600 frames, float-only and of mixed
// kinds, with the allocations made per frame once running (counted by a replaced operator new).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "CountingHeap.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace {

using engine::Ease;
using engine::LoopType;
namespace tweens = engine::tweens;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 600;

// Four tweens per target object: a canvas group, an image and a rect.
struct Target {
  engine::GameObject* go;
  engine::ui::CanvasGroup* group;
  engine::ui::Image* image;
  engine::RectTransform* rect;
  float plain = 0;
  glm::vec3 vec{0.f};
};

std::vector<Target> MakeTargets(int tweens) {
  std::vector<Target> targets(static_cast<size_t>((tweens + 3) / 4));
  for (auto& t : targets) {
    t.go = engine::GameObject::Create("target", nullptr, true);
    t.group = t.go->AddComponent<engine::ui::CanvasGroup>();
    t.image = t.go->AddComponent<engine::ui::Image>();
    t.rect = t.go->rectTransform();
  }
  return targets;
}

// Plain float members written directly: alphas and anchored x / y, looping back and forth.
void FloatScene(std::vector<Target>& targets, int n) {
  for (int i = 0; i < n; ++i) {
    Target& t = targets[static_cast<size_t>(i / 4)];
    const float d = 0.5f + 0.01f * static_cast<float>(i % 50);
    engine::Tween tw;
    switch (i % 4) {
      case 0: tw = tweens::Alpha(t.group, 0, d); break;
      case 1: tw = tweens::Alpha(t.image, 0, d); break;
      case 2: tw = tweens::AnchorX(t.rect, 100, d); break;
      default: tw = tweens::AnchorY(t.rect, -250, d); break;
    }
    tw.SetLoops(-1, LoopType::Yoyo).SetUnscaled();
  }
}

// Restarted from its own completion step: storage is reused, not allocated again.
struct Pulse {
  engine::ui::CanvasGroup* group;
  void Start() {
    tweens::Alpha(group, group->alpha > 0.5f ? 0.f : 1.f, 0.3f).SetEase(Ease::OutBack).OnComplete([this] { Start(); });
  }
};

// Every kind: fields, scale, rotation, getter / setter of a float and a vector, colour, a
// delayed call, finite tweens restarted on completion; eases and loop types mixed.
void MixedScene(std::vector<Target>& targets, std::vector<Pulse>& pulses, int n) {
  static const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutBack, Ease::OutBounce, Ease::InOutSine};
  static const LoopType loops[] = {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental};
  pulses.reserve(static_cast<size_t>(n / 8 + 1));
  for (int i = 0; i < n; ++i) {
    Target& t = targets[static_cast<size_t>(i / 4)];
    const float d = 0.5f + 0.01f * static_cast<float>(i % 50);
    engine::Tween tw;
    switch (i % 8) {
      case 0: tw = tweens::Alpha(t.group, 0, d); break;
      case 1: tw = tweens::Scale(t.rect, 1.05f, d); break;
      case 2: tw = tweens::RotateZ(t.rect, 10, d, engine::RotateMode::Beyond360); break;
      case 3:
        tw = tweens::Float(t.go, [p = &t.plain] { return *p; }, [p = &t.plain](float v) { *p = v; }, 1, d);
        break;
      case 4:
        tw = tweens::Vector3(t.go, [p = &t.vec] { return *p; }, [p = &t.vec](glm::vec3 v) { *p = v; }, glm::vec3(1, 2, 3), d);
        break;
      case 5: tw = tweens::Colour(t.image, engine::Color{1, 0, 0, 0.5f}, d); break;
      case 6: tw = tweens::AnchorY(t.rect, 50, d); break;
      default: {
        pulses.push_back(Pulse{t.group});
        pulses.back().Start();
        continue;
      }
    }
    tw.SetEase(eases[i % 6]).SetLoops(-1, loops[i % 3]).SetUnscaled(i % 2 == 0);
  }
}

void Run(benchmark::State& state, bool mixed) {
  engine::testing::World world(1, kFrame);
  const int n = static_cast<int>(state.range(0));
  std::vector<Target> targets = MakeTargets(n);
  std::vector<Pulse> pulses;
  if (mixed) MixedScene(targets, pulses, n);
  else FloatScene(targets, n);
  engine::TweenManager* manager = engine::TweenManager::Current();
  // Let the pools grow to their working size.
  for (int i = 0; i < 120; ++i) manager->Advance(kFrame, kFrame);

  const size_t before = bench_heap::allocations;
  for (auto _ : state) manager->Advance(kFrame, kFrame);
  const size_t advanceAllocations = bench_heap::allocations - before;

  // Whole runtime frames (the tween step among the rest).
  const size_t beforeFrames = bench_heap::allocations;
  world.RunFrames(60);
  const size_t frameAllocations = bench_heap::allocations - beforeFrames;

  const double frames = static_cast<double>(state.iterations());
  state.counters["tweens"] = static_cast<double>(manager->activeCount());
  state.counters["ns_per_update"] =
      benchmark::Counter(frames * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_advance"] = static_cast<double>(advanceAllocations) / frames;
  state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / 60.0;
}

void BM_FloatTweens(benchmark::State& state) { Run(state, false); }
void BM_MixedTweens(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_FloatTweens)->Arg(10000)->Arg(100000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedTweens)->Arg(10000)->Arg(100000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
