#pragma once
#include "engine/reflect/Describe.h"
#include "engine/render/WorldText.h"
#include "gameplay/crowd/Spawn.h"

namespace Kelvora {
class DummyGame;
}

/// A castle: bots wear its counter down to zero, which wins the level; meanwhile it sends waves
/// of red defenders towards the cannon.
class Caslte : public engine::Component {
  KV_COMPONENT(Caslte)
 public:
  engine::Ref<engine::WorldText> casltecounttext;
  /// The counter; never goes below 0.
  int casltepower = 0;
  /// The first castle created.
  static inline engine::Ref<Caslte> instance;
  /// The defender template.
  Prefab Casltebots;
  /// Seconds between waves, and before the first.
  float spawnwait = 5.f;
  /// Defenders per wave, compared as a float: 2.5 gives 3.
  float numberofbots = 1.f;
  /// Centre of the spawn area (the castle itself when unset).
  engine::Ref<engine::GameObject> point;
  /// This castle has fallen.
  bool completed = false;

  void reducecasltecount();
  /// The wave routine: waits `spawnwait`, sends one wave, and so on until stopped.
  engine::Coroutine sendbots();
  /// Stops the wave routine (the castle fell, or the level is lost).
  void StopWaves();

  void OnCreate() override;
  void OnStart() override;

 private:
  void Show();
  engine::Ref<Kelvora::DummyGame> host_;
  bool gamewon = false;
  engine::CoroutineHandle wave_;
};
