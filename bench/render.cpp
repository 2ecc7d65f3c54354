// Frames per second of the offscreen (software) renderer at 540 x 960 with 2,000 bots on the
// field and the in-game canvas over it. KELVORA_BENCH_PNG=file also writes one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/scenes/BenchScene.h"
#include "app/render/Offscreen.h"
#include "engine/content/Assets.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Runtime.h"

namespace {

void BM_RenderCrowd(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  engine::Device::SetScreenSize(540, 960);
  engine::Paths::SetContentRoot(KELVORA_SOURCE_DIR "/content");
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  engine::Runtime runtime;
  kelvora::app::render::BuildCrowdField(bots);
  if (!kelvora::app::render::BuildInGameCanvas()) {
    state.SkipWithError("no in-game canvas in scenes/Game.json");
    return;
  }
  kelvora::app::render::Offscreen offscreen(540, 960);
  if (!offscreen.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  if (const char* png = std::getenv("KELVORA_BENCH_PNG")) offscreen.Screenshot(png);
  for (auto _ : state) offscreen.Draw();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["shapes"] = offscreen.renderer().stats().shapes;
}
BENCHMARK(BM_RenderCrowd)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
