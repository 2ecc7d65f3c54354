#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/reflect/Describe.h"

namespace engine {

class PhysicsWorld;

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
 public:
  float speed = 3.5f;
  float stoppingDistance = 0.f;
  /// Holds the agent where it is; the destination is kept.
  bool isStopped = false;

  /// Sets the point to walk to (clamped to the surface the agent stands on). Always succeeds.
  bool SetDestination(const glm::vec3& target);
  void ResetPath();
  /// Moves the agent at once, keeping its destination.
  void Warp(const glm::vec3& position);

  bool hasPath() const { return hasPath_; }
  const glm::vec3& destination() const { return destination_; }
  /// Horizontal distance left to the destination (0 without one).
  float remainingDistance() const;
  /// Velocity of the last frame's move.
  const glm::vec3& velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  Transform* transform_ = nullptr;  // cached while enabled
  int32_t slot_ = -1;               // in the world's agent list while enabled
  const NavSurface* SurfaceUnder(const glm::vec3& p) const;
  glm::vec3 destination_{0.f};
  glm::vec3 velocity_{0.f};
  bool hasPath_ = false;
};

}  // namespace engine
