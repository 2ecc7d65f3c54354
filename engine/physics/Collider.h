#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/base/FieldView.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Transform.h"

namespace engine {

/// A trigger volume on its object. When it begins to overlap another object's collider, after a
/// fixed step, both objects' components get OnTriggerEnter(other object) once, until they
/// separate. Volumes follow the object's world position and scale; rotation is ignored (boxes
/// stay axis-aligned), which is all a trigger on a flat playfield needs.
///
/// Its fields live in its world's packed list of colliders (ColliderSlot), which a step reads in
/// order; the members below are views on them and read and write as plain fields do.
class Collider : public Component {
  KV_COMPONENT(Collider)
  struct TriggerAccess;
  struct CenterAccess;

 public:
  ~Collider() override;

  /// Only triggers exist; the flag is kept so that content can say so explicitly.
  [[no_unique_address]] FieldView<Collider, bool, TriggerAccess> isTrigger;
  /// Offset of the volume's centre from the object's origin, in the object's local units.
  [[no_unique_address]] FieldView<Collider, glm::vec3, CenterAccess> center;

  /// World-space bounds as of now.
  void WorldBounds(glm::vec3& min, glm::vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsWorld;
  Collider();
  explicit Collider(bool sphere);
  ColliderSlot& slot() { return world_->colliderSlot(slot_); }
  const ColliderSlot& slot() const { return world_->colliderSlot(slot_); }

 private:
  PhysicsWorld* world_;  // the one keeping its slot; null once that world is gone
  int32_t slot_ = -1;
  bool registered_ = false;  // enabled in its world
};

/// An axis-aligned box trigger of `size` (full widths, local units).
class BoxCollider : public Collider {
  KV_COMPONENT(BoxCollider)
  struct SizeAccess;

 public:
  BoxCollider() : Collider(false) {}
  [[no_unique_address]] FieldView<BoxCollider, glm::vec3, SizeAccess> size;
};

/// A sphere trigger of `radius` (local units; scaled by the largest axis of the object's scale).
class SphereCollider : public Collider {
  KV_COMPONENT(SphereCollider)
  struct RadiusAccess;

 public:
  SphereCollider();
  [[no_unique_address]] FieldView<SphereCollider, float, RadiusAccess> radius;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KV_VIEW_ACCESS(Collider, TriggerAccess, isTrigger, bool, o.slot().isTrigger);
KV_VIEW_ACCESS(Collider, CenterAccess, center, glm::vec3, o.slot().center);
KV_VIEW_ACCESS(BoxCollider, SizeAccess, size, glm::vec3, o.slot().extent);
KV_VIEW_ACCESS(SphereCollider, RadiusAccess, radius, float, o.slot().extent.x);
#pragma GCC diagnostic pop

namespace physics_detail {
glm::vec3 ChildCentreAndScale(const Transform* t, const glm::vec3& center, glm::vec3& scale);
}

[[gnu::always_inline]] inline void ColliderSlot::WorldShape(glm::vec3& centre, glm::vec3& half) const {
  const Transform* t = transform;
  glm::vec3 scale;
  if (!t->parent()) {
    // Most colliders sit on root objects (bots); skip the matrix walk for them.
    scale = t->localScale;
    centre = center == glm::vec3(0.f) ? t->localPosition : t->localPosition + t->localRotation * (scale * center);
  } else {
    centre = physics_detail::ChildCentreAndScale(t, center, scale);
  }
  scale = glm::abs(scale);
  if (sphere) {
    const float r = extent.x * std::max({scale.x, scale.y, scale.z});
    half = glm::vec3(std::abs(r));
  } else {
    half = glm::abs(extent) * scale * 0.5f;
  }
}

}  // namespace engine
