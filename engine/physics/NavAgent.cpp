#include "engine/physics/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KV_DESCRIBE(NavSurface, "engine.NavSurface", Component) {
  type.Field("center", &NavSurface::center);
  type.Field("size", &NavSurface::size);
}

KV_DESCRIBE(NavAgent, "engine.NavAgent", Component) {
  type.Field("speed", &NavAgent::speed);
  type.Field("stoppingDistance", &NavAgent::stoppingDistance);
  type.Field("isStopped", &NavAgent::isStopped);
}

void NavSurface::OnEnable() {
  world_ = PhysicsWorld::Current();
  if (world_) world_->Register(this);
}

void NavSurface::OnDisable() {
  if (world_) world_->Unregister(this);
  world_ = nullptr;
}

bool NavSurface::Contains(const glm::vec3& p) const {
  const glm::vec3 c = transform()->position() + center;
  return std::abs(p.x - c.x) <= size.x * 0.5f + 1e-4f && std::abs(p.z - c.z) <= size.y * 0.5f + 1e-4f;
}

glm::vec3 NavSurface::Clamp(const glm::vec3& p) const {
  const glm::vec3 c = transform()->position() + center;
  return {std::clamp(p.x, c.x - size.x * 0.5f, c.x + size.x * 0.5f), p.y,
          std::clamp(p.z, c.z - size.y * 0.5f, c.z + size.y * 0.5f)};
}

void NavAgent::OnEnable() {
  world_ = PhysicsWorld::Current();
  transform_ = transform();
  if (world_) world_->Register(this);
}

void NavAgent::OnDisable() {
  if (world_) world_->Unregister(this);
}

const NavSurface* NavAgent::SurfaceUnder(const glm::vec3& p) const {
  if (!world_) return nullptr;
  for (const NavSurface* s : world_->surfaces())
    if (s->isActiveAndEnabled() && s->Contains(p)) return s;
  return nullptr;
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  const NavSurface* s = SurfaceUnder(transform()->position());
  destination_ = s ? s->Clamp(target) : target;
  hasPath_ = true;
  return true;
}

void NavAgent::ResetPath() {
  hasPath_ = false;
  velocity_ = glm::vec3(0.f);
}

void NavAgent::Warp(const glm::vec3& position) { transform()->SetPosition(position); }

float NavAgent::remainingDistance() const {
  if (!hasPath_) return 0.f;
  const glm::vec3 p = transform()->position();
  return std::hypot(destination_.x - p.x, destination_.z - p.z);
}

void NavAgent::OnUpdate() {
  // Agents and their transforms lie all over the heap: fetch the ones a few turns ahead (what the
  // pass reads of an agent, and the transform's position and parent).
  if (world_ && slot_ >= 0) {
    const auto& agents = world_->agents();
    if (const size_t ahead = static_cast<size_t>(slot_) + 16; ahead < agents.size()) {
      const char* a = reinterpret_cast<const char*>(agents[ahead].agent);
      __builtin_prefetch(a);
      __builtin_prefetch(a + 64);
      __builtin_prefetch(a + 128);
      __builtin_prefetch(a + sizeof(NavAgent) - 1);
      const char* t = reinterpret_cast<const char*>(agents[ahead].transform);
      __builtin_prefetch(t + sizeof(Component));
      __builtin_prefetch(t + sizeof(Component) + 47);
    }
  }
  velocity_ = glm::vec3(0.f);
  if (!hasPath_ || isStopped || Time::deltaTime <= 0.f) return;
  Transform* t = transform_;
  const glm::vec3 p = t->position();
  const float dx = destination_.x - p.x, dz = destination_.z - p.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  if (dist <= stoppingDistance || dist < 1e-6f) return;
  const float step = std::min(speed * Time::deltaTime, dist - stoppingDistance);
  if (step <= 0.f) return;
  glm::vec3 next{p.x + dx / dist * step, p.y, p.z + dz / dist * step};
  if (world_ && !world_->surfaces().empty())
    if (const NavSurface* s = SurfaceUnder(p)) next = s->Clamp(next);
  velocity_ = (next - p) / Time::deltaTime;
  t->SetPosition(next);
}

}  // namespace engine
