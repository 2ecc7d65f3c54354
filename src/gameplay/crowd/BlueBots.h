#pragma once
#include "engine/physics/Collider.h"
#include "engine/physics/NavAgent.h"
#include "engine/reflect/Describe.h"
#include "gameplay/crowd/Spawn.h"

/// A launched bot: walks its lane to the castle, multiplies at gates, wears blocks and castles down.
class BlueBots : public engine::Component {
  KV_COMPONENT(BlueBots)
 public:
  // Moves by its agent only: nothing to do per frame.
  engine::Ref<engine::NavAgent> navMeshAgent;
  engine::Ref<engine::GameObject> Target;
  engine::Ref<engine::Collider> collider;
  /// The extra bots made at gates (expected to be Bots, which ignore gates).
  Prefab subbots;
  /// How many bots this one stands for.
  int numofbotthishave = 1;

  /// Spawns `count` extra bots around this one.
  void addbots(int count);

  void OnStart() override;
  void OnTriggerEnter(engine::GameObject* other) override;
};
