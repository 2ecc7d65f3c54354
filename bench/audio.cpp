// The software mixer's cost: N playing sources (mono 22050 Hz clips through mixer groups, mixed
// pitches, so every one is resampled) rendered into 44100 Hz stereo in device-sized blocks.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

void BM_RenderSources(benchmark::State& state) {
  engine::testing::World world;
  auto& mixer = engine::SoftwareMixer::Instance();
  mixer.SetDeviceAttached(true);
  auto bus = engine::AudioMixer::Create("Bench");
  auto music = bus->GroupHandle(bus->AddGroup("Music"));
  auto sfx = bus->GroupHandle(bus->AddGroup("SFX"));
  std::vector<float> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * std::sin(static_cast<float>(i) * 0.07f);
  auto clip = engine::AudioClip::Create("tone", 1, 22050, tone);
  const int sources = static_cast<int>(state.range(0));
  for (int i = 0; i < sources; ++i) {
    auto* s = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
    s->SetClip(clip);
    s->SetLoop(true);
    s->SetPitch(0.6f + 0.05f * static_cast<float>(i % 9));
    s->SetOutputAudioMixerGroup(i == 0 ? music : sfx);
    s->Play();
  }
  constexpr int kBlock = 1024;
  std::vector<float> out(kBlock * 2);
  for (auto _ : state) {
    mixer.Render(out.data(), kBlock, 2, 44100);
    benchmark::DoNotOptimize(out.data());
  }
  mixer.SetDeviceAttached(false);
  const double framesPerSecond = static_cast<double>(state.iterations()) * kBlock;
  state.counters["frames/s"] = benchmark::Counter(framesPerSecond, benchmark::Counter::kIsRate);
  // How much faster than real time one core mixes this many sources.
  state.counters["x realtime"] = benchmark::Counter(framesPerSecond / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSources)->Arg(1)->Arg(8)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
