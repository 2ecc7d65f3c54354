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
  state().destination = s ? s->Clamp(target) : target;
  SetHasPath(true);
  return true;
}

void NavAgent::ResetPath() {
  SetHasPath(false);
  state().velocity = glm::vec3(0.f);
}

void NavAgent::Warp(const glm::vec3& position) { transform()->SetPosition(position); }

float NavAgent::remainingDistance() const {
  if (!hasPath()) return 0.f;
  const glm::vec3 p = transform()->position();
  return std::hypot(destination().x - p.x, destination().z - p.z);
}

void NavAgent::Walk(PhysicsWorld::AgentSlot& slot, float dt, bool surfaces) const {
  AgentState& st = slot.state;
  Transform* t = slot.transform;
  st.velocity = glm::vec3(0.f);
  if (!slot.hasPath || isStopped || dt <= 0.f) return;
  const glm::vec3 p = t->position();
  const float dx = st.destination.x - p.x, dz = st.destination.z - p.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  if (dist <= stoppingDistance || dist < 1e-6f) return;
  const float step = std::min(speed * dt, dist - stoppingDistance);
  if (step <= 0.f) return;
  glm::vec3 next{p.x + dx / dist * step, p.y, p.z + dz / dist * step};
  if (surfaces)
    if (const NavSurface* s = SurfaceUnder(p)) next = s->Clamp(next);
  st.velocity = (next - p) / dt;
  t->SetPosition(next);
}

void PhysicsWorld::WalkAgents() {
  // Nothing a walk does calls back into game code, so the list stays as it is during the pass.
  // Of an agent and its transform the pass reads only their fields, fetched a few slots ahead.
  const float dt = Time::deltaTime;
  const bool haveSurfaces = !surfaces_.empty();
  const size_t n = agents_.size();
  AgentSlot* slots = agents_.data();
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const AgentSlot& a = slots[i + kAhead];
      __builtin_prefetch(&a.agent->speed);
      // Its parent and position.
      const char* t = reinterpret_cast<const char*>(&a.transform->localPosition) - sizeof(Transform*);
      __builtin_prefetch(t);
      __builtin_prefetch(t + 19);
    }
    AgentSlot& s = slots[i];
    if (!s.started) {
      // Like a behaviour's update: from the frame of its OnStart on.
      if (!s.agent->started_) continue;
      s.started = true;
    }
    s.agent->Walk(s, dt, haveSurfaces);
  }
}

}  // namespace engine
