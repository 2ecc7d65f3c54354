#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/NavAgent.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

struct WorldSlot {
  Runtime* runtime;
  std::weak_ptr<PhysicsWorld> world;
};
// The runtime's stage list owns each world, so a world goes when its runtime goes and a later
// runtime at the same address finds the slot expired.
thread_local std::vector<WorldSlot> g_worlds;

constexpr size_t kColliderEnd = std::max(sizeof(SphereCollider), sizeof(BoxCollider));

// A collider covering more cells than this is tested against everything instead.
constexpr long kMaxCells = 64;

inline uint32_t CellHash(int32_t x, int32_t y, int32_t z) {
  return static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
         static_cast<uint32_t>(z) * 83492791u;
}

// Clamped so that far-away colliders cannot overflow the cell coordinates.
inline int32_t CellOf(float v, float inv) {
  const float f = std::clamp(v * inv, -1e9f, 1e9f);
  const int32_t i = static_cast<int32_t>(f);
  return i - (f < static_cast<float>(i));  // floor without the library call
}

}  // namespace

PhysicsWorld* PhysicsWorld::Current() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  std::erase_if(g_worlds, [](const WorldSlot& s) { return s.world.expired(); });
  for (auto& s : g_worlds)
    if (s.runtime == rt) return s.world.lock().get();
  auto world = std::make_shared<PhysicsWorld>();
  rt->AddStage(FrameStage::AfterFixedStep, [world] { world->Step(); });
  g_worlds.push_back({rt, world});
  return world.get();
}

void PhysicsWorld::Register(Collider* c) {
  if (c->world_) return;
  c->world_ = this;
  c->object_ = c->gameObject();
  c->transform_ = c->transform();
  c->id_ = nextId_++;
  c->slot_ = static_cast<long>(colliders_.size());
  colliders_.push_back(c);
  transforms_.push_back(c->transform_);
}

void PhysicsWorld::Unregister(Collider* c) {
  if (c->world_ != this) return;
  const size_t slot = static_cast<size_t>(c->slot_);
  colliders_[slot] = colliders_.back();
  transforms_[slot] = transforms_.back();
  colliders_[slot]->slot_ = static_cast<long>(slot);
  colliders_.pop_back();
  transforms_.pop_back();
  c->world_ = nullptr;
  c->object_ = nullptr;
  c->transform_ = nullptr;
  c->slot_ = -1;
}

void PhysicsWorld::Register(NavSurface* s) {
  if (std::find(surfaces_.begin(), surfaces_.end(), s) == surfaces_.end()) surfaces_.push_back(s);
}

void PhysicsWorld::Unregister(NavSurface* s) { std::erase(surfaces_, s); }

void PhysicsWorld::Register(NavAgent* a) {
  if (a->slot_ >= 0) return;
  a->slot_ = static_cast<long>(agents_.size());
  agents_.push_back({a, a->transform_});
}

void PhysicsWorld::Unregister(NavAgent* a) {
  if (a->slot_ < 0 || static_cast<size_t>(a->slot_) >= agents_.size() || agents_[static_cast<size_t>(a->slot_)].agent != a)
    return;
  const size_t slot = static_cast<size_t>(a->slot_);
  agents_[slot] = agents_.back();
  agents_[slot].agent->slot_ = static_cast<long>(slot);
  agents_.pop_back();
  a->slot_ = -1;
}

bool PhysicsWorld::Takes(const Collider* c) const {
  const GameObject* go = c->gameObject();
  return c->world_ == this && c->enabled() && !c->IsDestroyRequested() && go && go->activeInHierarchy() &&
         !go->IsDestroyRequested();
}

void PhysicsWorld::Gather() {
  proxies_.clear();
  // Registered colliders are enabled on active objects (disabling unregisters them). A pending
  // destruction of the object is looked up only for the pairs that begin (Dispatch): this pass
  // then touches no object, only colliders and transforms, which lie all over the heap and are
  // fetched a few iterations ahead.
  const size_t n = colliders_.size();
  Collider* const* colliders = colliders_.data();
  Transform* const* transforms = transforms_.data();
  constexpr size_t kAhead = 12;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      // The lines read below: the liveness flag at the start of the collider and its shape after
      // the component's fields; the transform's local position, rotation, scale and parent.
      const char* c = reinterpret_cast<const char*>(colliders[i + kAhead]);
      __builtin_prefetch(c);
      __builtin_prefetch(c + sizeof(Component));
      __builtin_prefetch(c + sizeof(Component) + 63);
      __builtin_prefetch(c + kColliderEnd - 1);
      const char* t = reinterpret_cast<const char*>(transforms[i + kAhead]);
      __builtin_prefetch(t + sizeof(Component));
      __builtin_prefetch(t + sizeof(Component) + 47);
    }
    Collider* c = colliders_[i];
    if (c->IsDestroyRequested()) continue;
    Proxy p;
    c->WorldShape(p.centre, p.half);
    if (!std::isfinite(p.centre.x + p.centre.y + p.centre.z + p.half.x + p.half.y + p.half.z)) continue;
    p.min = p.centre - p.half;
    p.max = p.centre + p.half;
    p.collider = c;
    p.object = c->object_;
    p.id = c->id_;
    p.large = -1;
    p.sphere = c->kind_ == Collider::Kind::Sphere;
    proxies_.push_back(p);
  }
}

void PhysicsWorld::PickCellSize() {
  if (cellSize > 0) {
    lastCell_ = cellSize;
    return;
  }
  // The median of an evenly spread sample is as good a guide as the exact one, at a fixed cost.
  widths_.clear();
  const size_t stride = std::max<size_t>(1, proxies_.size() / 511);
  for (size_t i = 0; i < proxies_.size(); i += stride) {
    const Proxy& p = proxies_[i];
    widths_.push_back(2.f * std::max({p.half.x, p.half.y, p.half.z}));
  }
  float cell = 1.f;
  if (!widths_.empty()) {
    auto mid = widths_.begin() + static_cast<long>(widths_.size() / 2);
    std::nth_element(widths_.begin(), mid, widths_.end());
    cell = 2.f * *mid;
  }
  lastCell_ = std::isfinite(cell) && cell > 1e-3f ? cell : 1.f;
}

bool PhysicsWorld::Overlap(const Proxy& a, const Proxy& b) {
  if (a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y || a.max.z < b.min.z ||
      b.max.z < a.min.z)
    return false;
  if (!a.sphere && !b.sphere) return true;
  if (a.sphere && b.sphere) {
    const glm::vec3 d = a.centre - b.centre;
    const float r = a.half.x + b.half.x;
    return glm::dot(d, d) <= r * r;
  }
  const Proxy& s = a.sphere ? a : b;
  const Proxy& box = a.sphere ? b : a;
  const glm::vec3 d = s.centre - glm::clamp(s.centre, box.min, box.max);
  return glm::dot(d, d) <= s.half.x * s.half.x;
}

bool PhysicsWorld::FirstSharedCell(const Proxy& a, const Proxy& b, const glm::ivec3& cell, const glm::vec3& inv) {
  // A pair sharing several cells counts once: in the cell that holds the corner where both
  // bounds begin.
  return CellOf(std::max(a.min.x, b.min.x), inv.x) == cell.x && CellOf(std::max(a.min.y, b.min.y), inv.y) == cell.y &&
         CellOf(std::max(a.min.z, b.min.z), inv.z) == cell.z;
}

void PhysicsWorld::Add(const Proxy& a, const Proxy& b) {
  if (a.object == b.object) return;  // an object does not touch itself
  if (a.id < b.id)
    found_.push_back({(static_cast<uint64_t>(a.id) << 32) | b.id, a.collider, b.collider});
  else
    found_.push_back({(static_cast<uint64_t>(b.id) << 32) | a.id, b.collider, a.collider});
}

const std::vector<PhysicsWorld::Contact>& PhysicsWorld::FindOverlaps() {
  Gather();
  PickCellSize();
  found_.clear();
  large_.clear();
  entries_.clear();
  // The grid is flat along the axis over which the colliders spread least (the height, on a
  // playfield): everything there shares one layer, so a collider is not split across layers.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Proxy& p : proxies_) {
    lo = glm::min(lo, p.centre);
    hi = glm::max(hi, p.centre);
  }
  const glm::vec3 spread = hi - lo;
  const int flat = spread.x <= spread.y && spread.x <= spread.z ? 0 : (spread.y <= spread.z ? 1 : 2);
  glm::vec3 inv(1.f / lastCell_);
  inv[flat] = 0.f;

  // Each collider goes into every cell its bounds touch; oversized ones are set aside.
  ranges_.resize(proxies_.size());
  glm::ivec3 cellLo(std::numeric_limits<int32_t>::max()), cellHi(std::numeric_limits<int32_t>::min());
  size_t entryCount = 0;
  for (uint32_t i = 0; i < proxies_.size(); ++i) {
    const Proxy& p = proxies_[i];
    const glm::ivec3 c0(CellOf(p.min.x, inv.x), CellOf(p.min.y, inv.y), CellOf(p.min.z, inv.z));
    const glm::ivec3 c1(CellOf(p.max.x, inv.x), CellOf(p.max.y, inv.y), CellOf(p.max.z, inv.z));
    const long cells = (static_cast<long>(c1.x) - c0.x + 1) * (static_cast<long>(c1.y) - c0.y + 1) *
                       (static_cast<long>(c1.z) - c0.z + 1);
    if (cells > kMaxCells || cells <= 0) {
      proxies_[i].large = static_cast<int32_t>(large_.size());
      large_.push_back(i);
      ranges_[i] = {glm::ivec3(0), glm::ivec3(-1)};  // no cells: the bucket passes skip it unread
      continue;
    }
    ranges_[i] = {c0, c1};
    cellLo = glm::min(cellLo, c0);
    cellHi = glm::max(cellHi, c1);
    entryCount += static_cast<size_t>(cells);
  }

  // Buckets: the cells themselves when the occupied box of cells is small enough (a crowd on a
  // playfield: neighbours in space stay neighbours in memory), else a hash of the cell.
  const glm::i64vec3 span = entryCount == 0 ? glm::i64vec3(1) : glm::i64vec3(cellHi) - glm::i64vec3(cellLo) + int64_t{1};
  const int64_t dense = span.x * span.y * span.z;
  if (entryCount > 0 && dense <= static_cast<int64_t>(entryCount) * 4 + 1024)
    PairsInCells(cellLo, glm::ivec3(span), inv);
  else
    PairsInHashedCells(entryCount, inv);

  for (size_t li = 0; li < large_.size(); ++li) {
    const Proxy& big = proxies_[large_[li]];
    for (uint32_t j = 0; j < proxies_.size(); ++j) {
      // Two large ones meet once: when the first of them is the big one.
      if (proxies_[j].large >= 0 && proxies_[j].large <= static_cast<int32_t>(li)) continue;
      if (Overlap(big, proxies_[j])) Add(big, proxies_[j]);
    }
  }

  std::sort(found_.begin(), found_.end());
  return found_;
}

void PhysicsWorld::PairsInHashedCells(size_t entryCount, const glm::vec3& inv) {
  entries_.clear();
  entries_.reserve(entryCount);
  for (uint32_t i = 0; i < proxies_.size(); ++i) {
    const Range& r = ranges_[i];
    for (int32_t z = r.lo.z; z <= r.hi.z; ++z)
      for (int32_t y = r.lo.y; y <= r.hi.y; ++y)
        for (int32_t x = r.lo.x; x <= r.hi.x; ++x) entries_.push_back({i, 0, x, y, z});
  }
  size_t tableSize = 16;
  while (tableSize < entries_.size() * 2) tableSize <<= 1;
  const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
  for (Entry& e : entries_) e.hash = CellHash(e.x, e.y, e.z) & mask;

  // Counting sort of the entries by bucket: linear, no allocation once warmed up.
  bucketStart_.assign(tableSize + 1, 0);
  for (const Entry& e : entries_) ++bucketStart_[e.hash];
  uint32_t sum = 0;
  for (size_t b = 0; b < tableSize; ++b) {
    sum += bucketStart_[b];
    bucketStart_[b] = sum;
  }
  bucketStart_[tableSize] = sum;
  sorted_.resize(entries_.size());
  for (size_t k = entries_.size(); k-- > 0;) sorted_[--bucketStart_[entries_[k].hash]] = entries_[k];

  for (size_t b = 0; b < tableSize; ++b) {
    const uint32_t begin = bucketStart_[b], end = bucketStart_[b + 1];
    for (uint32_t i = begin; i + 1 < end; ++i) {
      const Entry& ei = sorted_[i];
      const Proxy& pi = proxies_[ei.proxy];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Entry& ej = sorted_[j];
        if (ei.x != ej.x || ei.y != ej.y || ei.z != ej.z) continue;  // another cell, same bucket
        const Proxy& pj = proxies_[ej.proxy];
        if (Overlap(pi, pj) && FirstSharedCell(pi, pj, {ei.x, ei.y, ei.z}, inv)) Add(pi, pj);
      }
    }
  }
}

void PhysicsWorld::PairsInCells(const glm::ivec3& lo, const glm::ivec3& span, const glm::vec3& inv) {
  // A bucket per cell of the occupied block, filled by a counting sort of the proxies' indices.
  const auto cellIndex = [&](int32_t x, int32_t y, int32_t z) {
    return static_cast<uint32_t>((x - lo.x) + span.x * ((y - lo.y) + span.y * (z - lo.z)));
  };
  const size_t cells = static_cast<size_t>(span.x) * static_cast<size_t>(span.y) * static_cast<size_t>(span.z);
  bucketStart_.assign(cells + 1, 0);
  size_t total = 0;
  for (uint32_t i = 0; i < proxies_.size(); ++i) {
    const Range& r = ranges_[i];
    for (int32_t z = r.lo.z; z <= r.hi.z; ++z)
      for (int32_t y = r.lo.y; y <= r.hi.y; ++y)
        for (int32_t x = r.lo.x; x <= r.hi.x; ++x) {
          ++bucketStart_[cellIndex(x, y, z)];
          ++total;
        }
  }
  uint32_t sum = 0;
  for (size_t b = 0; b < cells; ++b) {
    sum += bucketStart_[b];
    bucketStart_[b] = sum;
  }
  bucketStart_[cells] = sum;
  cellProxies_.resize(total);
  for (uint32_t i = 0; i < proxies_.size(); ++i) {
    const Range& r = ranges_[i];
    for (int32_t z = r.lo.z; z <= r.hi.z; ++z)
      for (int32_t y = r.lo.y; y <= r.hi.y; ++y)
        for (int32_t x = r.lo.x; x <= r.hi.x; ++x) cellProxies_[--bucketStart_[cellIndex(x, y, z)]] = i;
  }

  for (size_t b = 0; b < cells; ++b) {
    const uint32_t begin = bucketStart_[b], end = bucketStart_[b + 1];
    if (end - begin < 2) continue;
    const glm::ivec3 cell(lo.x + static_cast<int32_t>(b % static_cast<size_t>(span.x)),
                          lo.y + static_cast<int32_t>(b / static_cast<size_t>(span.x) % static_cast<size_t>(span.y)),
                          lo.z + static_cast<int32_t>(b / (static_cast<size_t>(span.x) * static_cast<size_t>(span.y))));
    for (uint32_t i = begin; i + 1 < end; ++i) {
      const Proxy& pi = proxies_[cellProxies_[i]];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Proxy& pj = proxies_[cellProxies_[j]];
        if (Overlap(pi, pj) && FirstSharedCell(pi, pj, cell, inv)) Add(pi, pj);
      }
    }
  }
}

std::vector<PhysicsWorld::Contact> PhysicsWorld::FindOverlapsAllPairs() {
  Gather();
  std::vector<Contact> out;
  found_.clear();
  for (size_t i = 0; i < proxies_.size(); ++i)
    for (size_t j = i + 1; j < proxies_.size(); ++j)
      if (Overlap(proxies_[i], proxies_[j])) Add(proxies_[i], proxies_[j]);
  std::sort(found_.begin(), found_.end());
  out.swap(found_);
  return out;
}

void PhysicsWorld::Step() {
  const std::vector<Contact>& now = FindOverlaps();
  // Kept between steps; taken out while handlers run in case one ever steps the world again.
  std::vector<Contact> entered;
  entered.swap(entered_);
  entered.clear();
  size_t k = 0;
  for (const Contact& c : now) {
    while (k < contacts_.size() && contacts_[k] < c.key) ++k;
    if (k == contacts_.size() || contacts_[k] != c.key) entered.push_back(c);
  }
  contacts_.clear();
  for (const Contact& c : now) contacts_.push_back(c.key);
  for (const Contact& c : entered) Dispatch(c);
  entered.swap(entered_);
}

namespace {
void Notify(GameObject* self, GameObject* other) {
  // A snapshot: a handler may add components to its own object. Kept between calls, and taken
  // out while in use in case a handler ever steps the world again.
  thread_local std::vector<Component*> scratch;
  std::vector<Component*> targets;
  targets.swap(scratch);
  targets.clear();
  for (auto& c : self->components()) targets.push_back(c.get());
  for (Component* c : targets) {
    if (!c->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
    try {
      c->OnTriggerEnter(other);
    } catch (const std::exception& e) {
      Log::Error("OnTriggerEnter of " + c->GetType().name + " on \"" + self->name() + "\": " + e.what());
    }
  }
  targets.swap(scratch);
}
}  // namespace

void PhysicsWorld::Dispatch(const Contact& c) {
  // An earlier contact's handlers may have removed or deactivated one side; then this contact
  // no longer happens. Once begun, both sides hear of it.
  if (!Takes(c.a) || !Takes(c.b)) return;
  GameObject* a = c.a->gameObject();
  GameObject* b = c.b->gameObject();
  Notify(a, b);
  Notify(b, a);
}

}  // namespace engine
