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

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(this);
}

void Collider::WorldShape(const Transform* t, glm::vec3& centre, glm::vec3& half) const {
  glm::vec3 scale, origin;
  if (!t->parent()) {
    // Most colliders sit on root objects (bots); skip the matrix walk for them.
    scale = t->localScale;
    origin = t->localPosition;
    centre = center == glm::vec3(0.f) ? origin : origin + t->localRotation * (scale * center);
  } else {
    const glm::mat4 m = t->localToWorldMatrix();
    scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
    centre = glm::vec3(m * glm::vec4(center, 1.f));
  }
  scale = glm::abs(scale);
  if (kind_ == Kind::Sphere) {
    const float r = static_cast<const SphereCollider*>(this)->radius * std::max({scale.x, scale.y, scale.z});
    half = glm::vec3(std::abs(r));
  } else {
    half = glm::abs(static_cast<const BoxCollider*>(this)->size) * scale * 0.5f;
  }
}

void Collider::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  glm::vec3 c, h;
  WorldShape(transform_ ? transform_ : transform(), c, h);
  min = c - h;
  max = c + h;
}

}  // namespace engine
