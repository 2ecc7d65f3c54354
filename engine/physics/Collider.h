#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/reflect/Describe.h"
#include "engine/scene/Transform.h"

namespace engine {

class PhysicsWorld;

/// A trigger volume on its object. When it begins to overlap another object's collider, after a
/// fixed step, both objects' components get OnTriggerEnter(other object) once, until they
/// separate. Volumes follow the object's world position and scale; rotation is ignored (boxes
/// stay axis-aligned), which is all a trigger on a flat playfield needs.
class Collider : public Component {
  KV_COMPONENT(Collider)

 private:
  // Kept ahead of the fields a step reads, so that those end up next to the shape fields of the
  // subclass: a step over thousands of colliders fetches one line of each.
  PhysicsWorld* world_ = nullptr;  // while registered
  Transform* transform_ = nullptr; // cached while registered
  uint32_t id_ = 0;                // fresh on every registration, so a re-enabled collider enters again
  int32_t slot_ = -1;

 protected:
  enum class Kind : uint8_t { Box, Sphere };
  Kind kind_ = Kind::Box;

 public:
  /// Only triggers exist; the flag is kept so that content can say so explicitly.
  bool isTrigger = true;
  /// Offset of the volume's centre from the object's origin, in the object's local units.
  glm::vec3 center{0.f};

  /// World-space bounds as of now.
  void WorldBounds(glm::vec3& min, glm::vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsWorld;
  explicit Collider(Kind kind) : kind_(kind) {}
  Collider() = default;
  /// World centre and world half extents (box) or radius in x (sphere), with `t` its transform.
  /// Inline: a step computes it for every collider.
  void WorldShape(const Transform* t, glm::vec3& centre, glm::vec3& half) const;

 private:
  glm::vec3 ChildCentreAndScale(const Transform* t, glm::vec3& scale) const;
};

/// An axis-aligned box trigger of `size` (full widths, local units).
class BoxCollider : public Collider {
  KV_COMPONENT(BoxCollider)
 public:
  BoxCollider() : Collider(Kind::Box) {}
  glm::vec3 size{1.f};
};

/// A sphere trigger of `radius` (local units; scaled by the largest axis of the object's scale).
class SphereCollider : public Collider {
  KV_COMPONENT(SphereCollider)
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;
};

[[gnu::always_inline]] inline void Collider::WorldShape(const Transform* t, glm::vec3& centre, glm::vec3& half) const {
  glm::vec3 scale;
  if (!t->parent()) {
    // Most colliders sit on root objects (bots); skip the matrix walk for them.
    scale = t->localScale;
    centre = center == glm::vec3(0.f) ? t->localPosition : t->localPosition + t->localRotation * (scale * center);
  } else {
    centre = ChildCentreAndScale(t, scale);
  }
  scale = glm::abs(scale);
  if (kind_ == Kind::Sphere) {
    const float r = static_cast<const SphereCollider*>(this)->radius * std::max({scale.x, scale.y, scale.z});
    half = glm::vec3(std::abs(r));
  } else {
    half = glm::abs(static_cast<const BoxCollider*>(this)->size) * scale * 0.5f;
  }
}

}  // namespace engine
