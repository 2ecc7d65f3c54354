#pragma once
#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/base/FieldView.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Describe.h"

namespace engine {

/// A flat walkable rectangle: `size` (x, z) centred on its object's world position (plus
/// `center`), at the object's height. Agents standing on one never leave it.
class NavSurface : public Component {
  KV_COMPONENT(NavSurface)
 public:
  glm::vec3 center{0.f};
  glm::vec2 size{10.f, 10.f};

  bool Contains(const glm::vec3& p) const;
  glm::vec3 Clamp(const glm::vec3& p) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  PhysicsWorld* world_ = nullptr;
};

/// Moves its object each frame (game time) in a straight line over the floor towards its
/// destination, at `speed` units per second, until it is within `stoppingDistance`. Movement is
/// horizontal: the object keeps its height. On a NavSurface the agent and its goal stay inside it.
///
/// Its fields live in its world's packed list of agents (AgentSlot), which the walk reads in
/// order; the members below are views on them and read and write as plain fields do.
class NavAgent : public Component {
  KV_COMPONENT(NavAgent)
  struct SpeedAccess;
  struct StoppingAccess;
  struct StoppedAccess;

 public:
  NavAgent();
  ~NavAgent() override;

  [[no_unique_address]] FieldView<NavAgent, float, SpeedAccess> speed;
  [[no_unique_address]] FieldView<NavAgent, float, StoppingAccess> stoppingDistance;
  /// Holds the agent where it is; the destination is kept.
  [[no_unique_address]] FieldView<NavAgent, bool, StoppedAccess> isStopped;

  /// Sets the point to walk to (clamped to the surface the agent stands on). Always succeeds.
  bool SetDestination(const glm::vec3& target);
  void ResetPath();
  /// Moves the agent at once, keeping its destination.
  void Warp(const glm::vec3& position);

  bool hasPath() const { return slot().hasPath; }
  const glm::vec3& destination() const { return slot().destination; }
  /// Horizontal distance left to the destination (0 without one).
  float remainingDistance() const;
  /// Velocity of the last frame's move.
  const glm::vec3& velocity() const { return slot().velocity; }

  void OnEnable() override;
  // The walk begins with it, as a behaviour's updates do.
  void OnStart() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  AgentSlot& slot() { return world_->agentSlot(slot_); }
  const AgentSlot& slot() const { return world_->agentSlot(slot_); }
  const NavSurface* SurfaceUnder(const glm::vec3& p) const;

  PhysicsWorld* world_;  // the one keeping its slot; null once that world is gone
  int32_t slot_ = -1;
  bool registered_ = false;  // enabled in its world
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KV_VIEW_ACCESS(NavAgent, SpeedAccess, speed, float, o.slot().speed);
KV_VIEW_ACCESS(NavAgent, StoppingAccess, stoppingDistance, float, o.slot().stoppingDistance);
KV_VIEW_ACCESS(NavAgent, StoppedAccess, isStopped, bool, o.slot().isStopped);
#pragma GCC diagnostic pop

}  // namespace engine
