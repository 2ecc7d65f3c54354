#pragma once
#include "engine/physics/NavAgent.h"
#include "engine/reflect/Describe.h"

namespace Kelvora {
class DummyGame;
}

/// A red castle defender: walks to the cannon's depth; reaching the cannon loses the level.
class AttackBot : public engine::Component {
  KV_COMPONENT(AttackBot)
 public:
  // Moves by its agent only: nothing to do per frame.
  engine::Ref<engine::GameObject> cannon;
  engine::Ref<engine::NavAgent> navMeshAgent;
  bool over_ = false;

  void OnStart() override;
  void OnTriggerEnter(engine::GameObject* other) override;

 private:
  engine::Ref<Kelvora::DummyGame> host_;
};
