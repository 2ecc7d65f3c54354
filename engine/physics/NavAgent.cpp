/*
 * Walks agents in straight lines across the floor and keeps them within rectangular surfaces.
 * Setting a destination only records a goal in the agent's slot; WalkAgents later turns it into
 * position changes for the active, started agents. Surfaces sit in a separate list of the same
 * world, and the first enabled one that contains a point is used.
 */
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
  // Remembered so that OnDisable leaves the same world, whichever is current by then.
  world_ = PhysicsWorld::Current();
  if (world_) world_->Register(this);
}

void NavSurface::OnDisable() {
  if (world_) world_->Unregister(this);
  world_ = nullptr;
}

bool NavSurface::Contains(const glm::vec3& p) const {
  const glm::vec3 c = transform()->position() + center;
  // Height is not compared, and size.y runs along z. The slack still accepts an agent that Clamp
  // put on the edge and rounding moved slightly out.
  return std::abs(p.x - c.x) <= size.x * 0.5f + 1e-4f && std::abs(p.z - c.z) <= size.y * 0.5f + 1e-4f;
}

glm::vec3 NavSurface::Clamp(const glm::vec3& p) const {
  const glm::vec3 c = transform()->position() + center;
  return {std::clamp(p.x, c.x - size.x * 0.5f, c.x + size.x * 0.5f), p.y,
          std::clamp(p.z, c.z - size.y * 0.5f, c.z + size.y * 0.5f)};
}

NavAgent::NavAgent() : world_(PhysicsWorld::ForNew()) { slot_ = world_->Add(this); }

NavAgent::~NavAgent() {
  if (world_) world_->Remove(this);
}

void NavAgent::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

// OnDisable leaves this set, so an agent enabled again walks without another OnStart.
void NavAgent::OnStart() { slot().started = true; }

void NavAgent::OnDisable() {
  if (world_) world_->Unregister(this);
}

namespace {
const NavSurface* SurfaceAt(const std::vector<NavSurface*>& surfaces, const glm::vec3& p) {
  for (const NavSurface* s : surfaces)
    if (s->isActiveAndEnabled() && s->Contains(p)) return s;
  return nullptr;
}
}  // namespace

const NavSurface* NavAgent::SurfaceUnder(const glm::vec3& p) const {
  return world_ ? SurfaceAt(world_->surfaces(), p) : nullptr;
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  // Chosen by where the agent stands, not by the target: on a 10 by 10 surface centred at the
  // origin, a target at x 20 becomes x 5.
  const NavSurface* s = SurfaceUnder(transform()->position());
  AgentSlot& st = slot();
  st.destination = s ? s->Clamp(target) : target;
  st.hasPath = true;
  return true;
}

void NavAgent::ResetPath() {
  AgentSlot& st = slot();
  st.hasPath = false;
  st.velocity = glm::vec3(0.f);
}

// The new position is not clamped; the next walk looks up the surface there.
void NavAgent::Warp(const glm::vec3& position) { transform()->SetPosition(position); }

float NavAgent::remainingDistance() const {
  if (!hasPath()) return 0.f;
  const glm::vec3 p = transform()->position();
  // Measured to the destination itself, so an agent that has arrived can still report up to about
  // its stoppingDistance.
  return std::hypot(destination().x - p.x, destination().z - p.z);
}

namespace {
// Moves one frame; `surfaces` null when its world has none.
inline void Walk(AgentSlot& st, float dt, const std::vector<NavSurface*>* surfaces) {
  // Cleared first, so every early return below leaves the agent reported as standing still.
  st.velocity = glm::vec3(0.f);
  if (!st.hasPath || st.isStopped || dt <= 0.f) return;
  Transform* t = st.transform;
  const glm::vec3 p = t->position();
  const float dx = st.destination.x - p.x, dz = st.destination.z - p.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  // The second test keeps a near-zero dist out of the divisions below. hasPath stays set on
  // arrival, so an agent moved away walks back.
  if (dist <= st.stoppingDistance || dist < 1e-6f) return;
  // Never overshoots: at speed 5, dt 0.1, dist 0.7 and stoppingDistance 0.5, the step is min(0.5,
  // 0.2) = 0.2.
  const float step = std::min(st.speed * dt, dist - st.stoppingDistance);
  if (step <= 0.f) return;
  glm::vec3 next{p.x + dx / dist * step, p.y, p.z + dz / dist * step};
  if (surfaces)
    if (const NavSurface* s = SurfaceAt(*surfaces, p)) next = s->Clamp(next);
  // Taken after clamping, so an agent held at an edge reports its real motion.
  st.velocity = (next - p) / dt;
  t->SetPosition(next);
}
}  // namespace

void PhysicsWorld::WalkAgents() {
  // Nothing a walk does calls back into game code, so the list stays as it is during the pass.
  // It reads the packed list in order and, of each agent's transform, its parent and position,
  // fetched a few slots ahead.
  const float dt = Time::deltaTime;
  const std::vector<NavSurface*>* surfaces = surfaces_.empty() ? nullptr : &surfaces_;
  // Enabled agents fill the front of the list, so the first activeAgents_ slots are all there is
  // to walk.
  const size_t n = activeAgents_;
  AgentSlot* slots = agents_.data();
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      // Starts at the parent pointer just before localPosition; pointer and position span 20
      // bytes, so offset 19 covers a second cache line if they straddle one.
      const char* t = reinterpret_cast<const char*>(&slots[i + kAhead].transform->localPosition) - sizeof(Transform*);
      __builtin_prefetch(t);
      __builtin_prefetch(t + 19);
    }
    AgentSlot& s = slots[i];
    // Like a behaviour's update: from the frame of its OnStart on.
    if (s.started) Walk(s, dt, surfaces);
  }
}

}  // namespace engine
