// Frame step cost with many live objects, and event raise cost per handler.
#include <benchmark/benchmark.h>

#include "engine/base/Event.h"
#include "engine/reflect/Describe.h"
#include "engine/testing/World.h"

// Described as a game's component is: the runtime then walks it in the update pass only.
class Spinner : public engine::Component {
  KV_COMPONENT(Spinner)
 public:
  float angle = 0;
  void OnUpdate() override { angle += 1.0f; }
};

KV_DESCRIBE(Spinner, "bench.Spinner", engine::Component) { type.Field("angle", &Spinner::angle); }

namespace {

void BM_FrameUpdate(benchmark::State& state) {
  engine::testing::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine::GameObject::Create("o")->AddComponent<Spinner>();
  world.RunFrames(2);
  for (auto _ : state) world.RunFrames(1);
  state.counters["ns_per_update"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Listener {
  int hits = 0;
  void On(int v) { hits += v; }
};

void BM_EventRaise(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Event<int> event;
  std::vector<Listener> listeners(static_cast<size_t>(n));
  for (auto& l : listeners) event.Add(&l, &Listener::On);
  for (auto _ : state) event.Invoke(1);
  state.counters["ns_per_handler"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
