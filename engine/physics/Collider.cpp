/*
 * Ties each collider component to a slot in a physics world: the slot is taken on construction,
 * made active on enable, and given back on destruction. The fields live in that slot, so the world
 * reads them without touching the component. World bounds are worked out on demand from the slot
 * and its transform.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KV_DESCRIBE(Collider, "engine.Collider", Component) {
  type.Field("center", &Collider::center);
  type.Field("isTrigger", &Collider::isTrigger);
}

KV_DESCRIBE(BoxCollider, "engine.BoxCollider", Collider) { type.Field("size", &BoxCollider::size); }

KV_DESCRIBE(SphereCollider, "engine.SphereCollider", Collider) { type.Field("radius", &SphereCollider::radius); }

Collider::Collider() : Collider(false) {}

// With no runtime running, ForNew gives the thread's detached world, so a slot always exists; a
// later Register moves the fields over.
Collider::Collider(bool sphere) : world_(PhysicsWorld::ForNew()) {
  slot_ = world_->Add(this);
  slot().sphere = sphere;
}

SphereCollider::SphereCollider() : Collider(true) { slot().extent = glm::vec3(0.5f); }

Collider::~Collider() {
  if (world_) world_->Remove(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(this);
}

namespace physics_detail {
glm::vec3 ChildCentreAndScale(const Transform* t, const glm::vec3& center, glm::vec3& scale) {
  const Transform* p = t->parent();
  const glm::quat none(1.f, 0.f, 0.f, 0.f);
  if (!p->parent() && t->localRotation == none && p->localRotation == none) {
    // An unturned child of an unturned root (a gate's pane): no matrices needed.
    scale = p->localScale * t->localScale;
    // With the root at x 10 scaled by 2, the child at x 1 scaled by 3 and a centre of 0.5: 10 + 2
    // * (1 + 3 * 0.5) = 15.
    return p->localPosition + p->localScale * (t->localPosition + t->localScale * center);
  }
  const glm::mat4 m = t->localToWorldMatrix();
  scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
  return glm::vec3(m * glm::vec4(center, 1.f));
}
}  // namespace physics_detail

void Collider::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  // A copy, because a collider not yet registered may lack a transform here; filling it in leaves
  // the world's list unchanged.
  ColliderSlot s = slot();
  if (!s.transform) s.transform = transform();
  glm::vec3 c, h;
  s.WorldShape(c, h);
  min = c - h;
  max = c + h;
}

}  // namespace engine
