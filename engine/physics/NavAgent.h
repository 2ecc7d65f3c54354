#pragma once
#include <cstdint>

#include <glm/glm.hpp>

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
class NavAgent : public Component {
  KV_COMPONENT(NavAgent)

 private:
  // First, so that the three fields the walk reads of an agent begin on a 16-byte boundary and
  // never straddle two cache lines.
  PhysicsWorld* world_ = nullptr;

 public:
  float speed = 3.5f;
  float stoppingDistance = 0.f;
  /// Holds the agent where it is; the destination is kept.
  bool isStopped = false;

 private:
  bool parkedHasPath_ = false;  // see parked_
  int32_t slot_ = -1;           // in the world's agent list while enabled

 public:

  /// Sets the point to walk to (clamped to the surface the agent stands on). Always succeeds.
  bool SetDestination(const glm::vec3& target);
  void ResetPath();
  /// Moves the agent at once, keeping its destination.
  void Warp(const glm::vec3& position);

  bool hasPath() const { return slot_ >= 0 ? world_->agentSlot(slot_).hasPath : parkedHasPath_; }
  const glm::vec3& destination() const { return state().destination; }
  /// Horizontal distance left to the destination (0 without one).
  float remainingDistance() const;
  /// Velocity of the last frame's move.
  const glm::vec3& velocity() const { return state().velocity; }

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override {}  // queued for its start: the walk begins with it

 private:
  friend class PhysicsWorld;
  // The walk state lives in the world's agent list while enabled (the walk reads it there, in
  // order), here while not.
  AgentState& state() { return slot_ >= 0 ? world_->agentSlot(slot_).state : parked_; }
  const AgentState& state() const { return slot_ >= 0 ? world_->agentSlot(slot_).state : parked_; }
  void SetHasPath(bool value) { (slot_ >= 0 ? world_->agentSlot(slot_).hasPath : parkedHasPath_) = value; }
  const NavSurface* SurfaceUnder(const glm::vec3& p) const;
  // Moves one frame; `surfaces` when its world has any.
  void Walk(PhysicsWorld::AgentSlot& s, float dt, bool surfaces) const;
  AgentState parked_;
};

}  // namespace engine
