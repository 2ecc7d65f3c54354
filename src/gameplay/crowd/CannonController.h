#pragma once
#include <glm/glm.hpp>

#include "engine/reflect/Describe.h"
#include "gameplay/crowd/Spawn.h"

/// The player's cannon on its rail: a sideways drag moves it, holding fires bots.
class CannonController : public engine::Component {
  KV_COMPONENT(CannonController)
 public:
  /// The last clamped sideways step, in world units.
  float A = 0;
  /// Template copied for each shot (a launched bot).
  Prefab Bots;
  /// Shot interval while held, and the countdown to the next held shot.
  float time = 0.35f;
  float thistime = 0.35f;
  /// The first cannon created.
  static inline engine::Ref<CannonController> instance;
  /// Muzzle: shots appear at its position.
  engine::Ref<engine::GameObject> point;
  /// Play has ended (won or lost); input is ignored from then on.
  bool over = false;
  /// Accumulated sideways offset; only x is used, and it is not clamped.
  glm::vec3 direction{0.f};
  /// The end has not been reported yet.
  bool over_ = true;

  void sendabot();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::GameObject* other) override;
};
