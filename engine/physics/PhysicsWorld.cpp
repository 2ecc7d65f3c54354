#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/base/Growth.h"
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

// A collider covering more cells than this is tested against everything instead.
constexpr long kMaxCells = 64;

inline uint32_t CellHash(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
}

// Clamped so that far-away colliders cannot overflow the cell coordinates.
inline int32_t CellOf(float v, float inv) {
  const float f = std::clamp(v * inv, -1e9f, 1e9f);
  const int32_t i = static_cast<int32_t>(f);
  return i - (f < static_cast<float>(i));  // floor without the library call
}

// Sizes a list of per-step scratch, keeping little spare room: growing it by doubling would
// leave it, for the rest of the scene, up to twice the size that its peak step needed.
template <class Vec>
void SizeScratch(Vec& v, size_t n) {
  if (v.capacity() < n) {
    v.clear();
    v.reserve(n + n / 8 + 16);
  }
  v.resize(n);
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
  rt->AddStage(FrameStage::AfterUpdate, [world] { world->WalkAgents(); });
  g_worlds.push_back({rt, world});
  return world.get();
}

PhysicsWorld* PhysicsWorld::Detached() {
  thread_local PhysicsWorld world;
  return &world;
}

PhysicsWorld* PhysicsWorld::ForNew() {
  PhysicsWorld* w = Current();
  return w ? w : Detached();
}

PhysicsWorld::~PhysicsWorld() {
  for (ColliderSlot& s : slots_) s.collider->world_ = nullptr;
  for (AgentSlot& s : agents_) s.agent->world_ = nullptr;
}

template <class Slot, class Owner>
void PhysicsWorld::SwapSlots(std::vector<Slot>& list, size_t i, size_t j, Owner* Slot::*owner) {
  if (i == j) return;
  std::swap(list[i], list[j]);
  (list[i].*owner)->slot_ = static_cast<int32_t>(i);
  (list[j].*owner)->slot_ = static_cast<int32_t>(j);
}

template <class Slot, class Owner>
int32_t PhysicsWorld::AddSlot(std::vector<Slot>& list, Owner* o, Owner* Slot::*owner) {
  ReserveOneMore(list, 16);
  list.push_back({});
  list.back().*owner = o;
  return static_cast<int32_t>(list.size() - 1);
}

template <class Slot, class Owner>
void PhysicsWorld::RemoveSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner) {
  DisableSlot(list, active, o, owner);
  SwapSlots(list, static_cast<size_t>(o->slot_), list.size() - 1, owner);
  list.pop_back();
  o->world_ = nullptr;
  o->slot_ = -1;
}

template <class Slot, class Owner>
bool PhysicsWorld::EnableSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner) {
  if (o->world_ != this) {
    // Made where no runtime ran, or under another one: its fields move here.
    const Slot fields = o->slot();
    if (o->world_) o->world_->Remove(o);
    o->world_ = this;
    o->slot_ = AddSlot(list, o, owner);
    list.back() = fields;
    list.back().*owner = o;
  }
  if (o->registered_) return false;
  o->registered_ = true;
  SwapSlots(list, static_cast<size_t>(o->slot_), active++, owner);
  return true;
}

template <class Slot, class Owner>
void PhysicsWorld::DisableSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner) {
  if (o->world_ != this || !o->registered_) return;
  o->registered_ = false;
  SwapSlots(list, static_cast<size_t>(o->slot_), --active, owner);
}

int32_t PhysicsWorld::Add(Collider* c) { return AddSlot(slots_, c, &ColliderSlot::collider); }
void PhysicsWorld::Remove(Collider* c) { RemoveSlot(slots_, activeColliders_, c, &ColliderSlot::collider); }
void PhysicsWorld::Unregister(Collider* c) { DisableSlot(slots_, activeColliders_, c, &ColliderSlot::collider); }

void PhysicsWorld::Register(Collider* c) {
  if (!EnableSlot(slots_, activeColliders_, c, &ColliderSlot::collider)) return;
  GameObject* go = c->gameObject();
  ColliderSlot& s = c->slot();
  s.object = go;
  s.transform = c->transform();
  s.id = nextId_++;
  for (const auto& other : go->components())
    if (auto* o = dynamic_cast<Collider*>(other.get()); o && o != c && o->world_ == this && o->registered_)
      s.shared = o->slot().shared = true;
}

int32_t PhysicsWorld::Add(NavAgent* a) { return AddSlot(agents_, a, &AgentSlot::agent); }
void PhysicsWorld::Remove(NavAgent* a) { RemoveSlot(agents_, activeAgents_, a, &AgentSlot::agent); }
void PhysicsWorld::Unregister(NavAgent* a) { DisableSlot(agents_, activeAgents_, a, &AgentSlot::agent); }

void PhysicsWorld::Register(NavAgent* a) {
  if (EnableSlot(agents_, activeAgents_, a, &AgentSlot::agent)) a->slot().transform = a->transform();
}

void PhysicsWorld::Register(NavSurface* s) {
  if (std::find(surfaces_.begin(), surfaces_.end(), s) == surfaces_.end()) surfaces_.push_back(s);
}

void PhysicsWorld::Unregister(NavSurface* s) { std::erase(surfaces_, s); }

bool PhysicsWorld::Takes(const Collider* c) const {
  // An object marked for removal lives until the end of the frame and keeps touching things
  // until then; a collider removed on its own is its object's way to stop at once.
  const GameObject* go = c->gameObject();
  return c->world_ == this && c->registered_ && c->enabled() && !c->IsDestroyRequested() && go && go->activeInHierarchy();
}

void PhysicsWorld::Gather() {
  // The enabled colliders on active objects come first in the list (disabling unregisters them).
  // A pending removal of the collider itself is looked up only for the pairs that begin
  // (Dispatch): this pass reads the packed list in order and, of each collider's transform, its
  // local placement, fetched a few slots ahead.
  const size_t n = activeColliders_;
  bounds_.resize(n);
  const ColliderSlot* slots = slots_.data();
  Bounds* bounds = bounds_.data();
  constexpr size_t kAhead = 16;
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  size_t k = 0;
  bool leftOut = false;
  proxySlots_.clear();
  sharing_.assign((n + 63) / 64, 0);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      // The parent, position and scale: 32 bytes from the parent on.
      const char* t = reinterpret_cast<const char*>(&slots[i + kAhead].transform->localPosition) - sizeof(Transform*);
      __builtin_prefetch(t);
      __builtin_prefetch(t + 31);
    }
    const ColliderSlot& s = slots[i];
    glm::vec3 centre, half;
    s.WorldShape(centre, half);
    if (!std::isfinite(centre.x + centre.y + centre.z + half.x + half.y + half.z)) {
      if (!leftOut) {
        leftOut = true;
        proxySlots_.resize(k);
        std::iota(proxySlots_.begin(), proxySlots_.end(), 0u);
      }
      continue;
    }
    if (leftOut) proxySlots_.push_back(static_cast<uint32_t>(i));
    bounds[k] = {centre - half, centre + half, s.sphere ? half.x : -1.f, s.id};
    if (s.shared) sharing_[k / 64] |= uint64_t{1} << (k % 64);
    ++k;
    lo = glm::min(lo, centre);
    hi = glm::max(hi, centre);
  }
  bounds_.resize(k);
  leftOut_ = leftOut;
  centreLo_ = lo;
  centreHi_ = hi;
}

void PhysicsWorld::PickCellSize() {
  if (cellSize > 0) {
    lastCell_ = cellSize;
    return;
  }
  // The median of an evenly spread sample is as good a guide as the exact one, at a fixed cost.
  widths_.clear();
  const size_t stride = std::max<size_t>(1, bounds_.size() / 511);
  for (size_t i = 0; i < bounds_.size(); i += stride) {
    const glm::vec3 w = bounds_[i].max - bounds_[i].min;
    widths_.push_back(std::max({w.x, w.y, w.z}));
  }
  float cell = 1.f;
  if (!widths_.empty()) {
    auto mid = widths_.begin() + static_cast<long>(widths_.size() / 2);
    std::nth_element(widths_.begin(), mid, widths_.end());
    cell = 2.f * *mid;
  }
  lastCell_ = std::isfinite(cell) && cell > 1e-3f ? cell : 1.f;
}

bool PhysicsWorld::ShapesOverlap(const Bounds& a, const Bounds& b) {
  const bool aSphere = a.radius >= 0.f, bSphere = b.radius >= 0.f;
  if (!aSphere && !bSphere) return true;
  if (aSphere && bSphere) {
    const glm::vec3 d = (a.min + a.max - b.min - b.max) * 0.5f;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
  }
  const Bounds& s = aSphere ? a : b;
  const Bounds& box = aSphere ? b : a;
  const glm::vec3 centre = (s.min + s.max) * 0.5f;
  const glm::vec3 d = centre - glm::clamp(centre, box.min, box.max);
  return glm::dot(d, d) <= s.radius * s.radius;
}

inline bool PhysicsWorld::FirstSharedCell(const Bounds& a, const Bounds& b, int32_t x, int32_t y, float inv) const {
  // A pair sharing several cells counts once: in the cell that holds the corner where both
  // bounds begin.
  return CellOf(std::max(a.min[axisU_], b.min[axisU_]), inv) == x &&
         CellOf(std::max(a.min[axisV_], b.min[axisV_]), inv) == y;
}

void PhysicsWorld::Add(uint32_t i, uint32_t j) {
  // An object does not touch itself. Only colliders that share their object are looked up: the
  // rest, most of a crowd, would cost two reads all over the slots for each pair.
  if (Shares(i) && Shares(j) && SlotOf(i).object == SlotOf(j).object) return;
  const uint32_t ia = bounds_[i].id, ib = bounds_[j].id;
  ReserveOneMore(found_);
  Pair p;
  if (ia < ib)
    p.found = {(static_cast<uint64_t>(ia) << 32) | ib, i, j};
  else
    p.found = {(static_cast<uint64_t>(ib) << 32) | ia, j, i};
  found_.push_back(p);
}

void PhysicsWorld::SortFound() {
  // By key, a byte a pass from the lowest, over only the bytes that ids in use have: a step's
  // thousands of contacts sort in a few linear passes (up to a couple of thousand, a comparison
  // sort is as fast). Keys are unique, so both give the same order.
  if (found_.size() < 2048) {
    std::sort(found_.begin(), found_.end(), [](const Pair& x, const Pair& y) { return x.found.key < y.found.key; });
    return;
  }
  const int idBits = std::bit_width(nextId_);
  SizeScratch(sortScratch_, found_.size());
  for (int half = 0; half < 64; half += 32)
    for (int shift = half; shift < half + idBits; shift += 8) {
      uint32_t count[257] = {};
      for (const Pair& p : found_) ++count[((p.found.key >> shift) & 0xff) + 1];
      for (int b = 1; b < 257; ++b) count[b] += count[b - 1];
      for (const Pair& p : found_) sortScratch_[count[(p.found.key >> shift) & 0xff]++] = p;
      found_.swap(sortScratch_);
    }
}

const std::vector<PhysicsWorld::Contact>& PhysicsWorld::FindOverlaps() {
  FindPairs();
  ToContacts(overlaps_);
  return overlaps_;
}

void PhysicsWorld::ToContacts(std::vector<Contact>& out) const {
  out.resize(found_.size());
  for (size_t k = 0; k < found_.size(); ++k) {
    const auto& p = found_[k].found;
    out[k] = {p.key, SlotOf(p.first).collider, SlotOf(p.second).collider};
  }
}

void PhysicsWorld::FindPairs() {
  Gather();
  PickCellSize();
  found_.clear();
  large_.clear();
  // The grid is flat along the axis over which the colliders spread least (the height, on a
  // playfield): everything there shares one layer, so a collider is not split across layers.
  const glm::vec3 spread = centreHi_ - centreLo_;
  const int flat = spread.x <= spread.y && spread.x <= spread.z ? 0 : (spread.y <= spread.z ? 1 : 2);
  axisU_ = flat == 0 ? 1 : 0;
  axisV_ = flat == 2 ? 1 : 2;
  const float inv = 1.f / lastCell_;
  const int u = axisU_, v = axisV_;

  // Each collider goes into every cell its bounds touch; oversized ones are set aside.
  const uint32_t n = static_cast<uint32_t>(bounds_.size());
  ranges_.resize(n);
  int32_t loX = std::numeric_limits<int32_t>::max(), loY = loX;
  int32_t hiX = std::numeric_limits<int32_t>::min(), hiY = hiX;
  size_t entryCount = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[i];
    const Range r{CellOf(b.min[u], inv), CellOf(b.min[v], inv), CellOf(b.max[u], inv), CellOf(b.max[v], inv)};
    const long cells = (static_cast<long>(r.x1) - r.x0 + 1) * (static_cast<long>(r.y1) - r.y0 + 1);
    if (cells > kMaxCells || cells <= 0) {
      large_.push_back(i);
      ranges_[i] = {0, 0, -1, -1};  // no cells: the bucket passes skip it unread
      continue;
    }
    ranges_[i] = r;
    loX = std::min(loX, r.x0);
    loY = std::min(loY, r.y0);
    hiX = std::max(hiX, r.x1);
    hiY = std::max(hiY, r.y1);
    entryCount += static_cast<size_t>(cells);
  }

  // Buckets: the cells themselves when the occupied block of cells is small enough (a crowd on a
  // playfield: neighbours in space stay neighbours in memory), else a hash of the cell.
  if (entryCount > 0) {
    const int64_t spanX = int64_t{hiX} - loX + 1, spanY = int64_t{hiY} - loY + 1;
    if (spanX * spanY <= static_cast<int64_t>(entryCount) * 4 + 1024)
      PairsInCells(loX, loY, static_cast<int32_t>(spanX), static_cast<int32_t>(spanY), entryCount, inv);
    else
      PairsInHashedCells(entryCount, inv);
  }

  // Two large ones meet once: when the first of them is the big one. large_ is in proxy order,
  // and a large one is known by its empty range.
  for (const uint32_t big : large_)
    for (uint32_t j = 0; j < n; ++j) {
      if (j <= big && ranges_[j].x1 < ranges_[j].x0) continue;
      if (Overlap(bounds_[big], bounds_[j])) Add(big, j);
    }

  SortFound();
}

void PhysicsWorld::PairsInHashedCells(size_t entryCount, float inv) {
  entries_.clear();
  entries_.reserve(entryCount);
  for (uint32_t i = 0; i < ranges_.size(); ++i) {
    const Range& r = ranges_[i];
    for (int32_t y = r.y0; y <= r.y1; ++y)
      for (int32_t x = r.x0; x <= r.x1; ++x) entries_.push_back({i, 0, x, y});
  }
  size_t tableSize = 16;
  while (tableSize < entries_.size() * 2) tableSize <<= 1;
  const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
  for (Entry& e : entries_) e.hash = CellHash(e.x, e.y) & mask;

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
      const Bounds& bi = bounds_[ei.proxy];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Entry& ej = sorted_[j];
        if (ei.x != ej.x || ei.y != ej.y) continue;  // another cell, same bucket
        const Bounds& bj = bounds_[ej.proxy];
        if (Overlap(bi, bj) && FirstSharedCell(bi, bj, ei.x, ei.y, inv)) Add(ei.proxy, ej.proxy);
      }
    }
  }
}

void PhysicsWorld::PairsInCells(int32_t loX, int32_t loY, int32_t spanX, int32_t spanY, size_t entryCount, float inv) {
  // A bucket per cell of the occupied block, filled by a counting sort of the proxies' indices.
  const size_t cells = static_cast<size_t>(spanX) * static_cast<size_t>(spanY);
  bucketStart_.assign(cells + 1, 0);
  uint32_t* start = bucketStart_.data();
  const uint32_t n = static_cast<uint32_t>(ranges_.size());
  const Range* ranges = ranges_.data();
  // Offsets of a range's rows in the bucket array (the cell's index less its x).
  const auto row = [&](int32_t y) { return static_cast<ptrdiff_t>(y - loY) * spanX - loX; };
  for (uint32_t i = 0; i < n; ++i) {
    const Range& r = ranges[i];
    for (int32_t y = r.y0; y <= r.y1; ++y) {
      uint32_t* line = start + row(y);
      for (int32_t x = r.x0; x <= r.x1; ++x) ++line[x];
    }
  }
  uint32_t sum = 0;
  for (size_t b = 0; b <= cells; ++b) {
    sum += start[b];
    start[b] = sum;
  }
  cellProxies_.resize(entryCount);
  uint32_t* proxies = cellProxies_.data();
  for (uint32_t i = 0; i < n; ++i) {
    const Range& r = ranges[i];
    for (int32_t y = r.y0; y <= r.y1; ++y) {
      uint32_t* line = start + row(y);
      for (int32_t x = r.x0; x <= r.x1; ++x) proxies[--line[x]] = i;
    }
  }

  const Bounds* bounds = bounds_.data();
  size_t b = 0;
  for (int32_t y = loY; y < loY + spanY; ++y)
    for (int32_t x = loX; x < loX + spanX; ++x, ++b) {
      const uint32_t begin = start[b], end = start[b + 1];
      for (uint32_t i = begin; i + 1 < end; ++i) {
        const uint32_t pi = proxies[i];
        for (uint32_t j = i + 1; j < end; ++j) {
          const uint32_t pj = proxies[j];
          if (Overlap(bounds[pi], bounds[pj]) && FirstSharedCell(bounds[pi], bounds[pj], x, y, inv)) Add(pi, pj);
        }
      }
    }
}

std::vector<PhysicsWorld::Contact> PhysicsWorld::FindOverlapsAllPairs() {
  Gather();
  std::vector<Contact> out;
  found_.clear();
  const uint32_t n = static_cast<uint32_t>(bounds_.size());
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i + 1; j < n; ++j)
      if (Overlap(bounds_[i], bounds_[j])) Add(i, j);
  SortFound();
  ToContacts(out);
  return out;
}

void PhysicsWorld::Step() {
  FindPairs();
  const std::vector<Pair>& now = found_;
  // The sort's scratch is free once the overlaps are found, and a step's new pairs are a subset
  // of them: they reuse its room instead of keeping a list of their own at its peak. Taken out
  // while handlers run in case one ever steps the world again.
  std::vector<Pair> entered;
  entered.swap(sortScratch_);
  entered.clear();
  size_t k = 0;
  for (const Pair& p : now) {
    const PairKey key = p.found.key;
    while (k < contacts_.size() && contacts_[k] < key) ++k;
    if (k == contacts_.size() || contacts_[k] != key) {
      Pair e;
      e.begun = {SlotOf(p.found.first).collider, SlotOf(p.found.second).collider};
      entered.push_back(e);
    }
  }
  SizeScratch(contacts_, now.size());
  for (size_t i = 0; i < now.size(); ++i) contacts_[i] = now[i].found.key;
  for (const Pair& e : entered) Dispatch(e.begun.a, e.begun.b);
  entered.swap(sortScratch_);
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

void PhysicsWorld::Dispatch(Collider* ca, Collider* cb) {
  // An earlier contact's handlers may have deactivated one side or removed its collider; then
  // this contact no longer happens. Once begun, both sides hear of it.
  if (!Takes(ca) || !Takes(cb)) return;
  GameObject* a = ca->gameObject();
  GameObject* b = cb->gameObject();
  Notify(a, b);
  Notify(b, a);
}

}  // namespace engine
