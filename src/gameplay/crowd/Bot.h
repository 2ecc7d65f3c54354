#pragma once
#include "engine/physics/NavAgent.h"
#include "engine/reflect/Describe.h"

/// An extra bot made at a gate: walks its lane to the castle like a launched bot, ignoring gates.
class Bot : public engine::Component {
  KV_COMPONENT(Bot)
 public:
  // Moves by its agent only: nothing to do per frame.
  engine::Ref<engine::GameObject> Target;
  engine::Ref<engine::NavAgent> navMeshAgent;

  void OnStart() override;
  void OnTriggerEnter(engine::GameObject* other) override;
};
