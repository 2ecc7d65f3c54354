#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class NavAgent;
class NavSurface;
class Runtime;
class Transform;

/// What a world keeps of a navigation agent from its making to its end: the agent's fields live
/// here (the agent is a view on them), so that the walk reads one packed list in order.
struct AgentSlot {
  NavAgent* agent;
  Transform* transform = nullptr;  // from its first enabling
  glm::vec3 destination{0.f};
  glm::vec3 velocity{0.f};
  float speed = 3.5f;
  float stoppingDistance = 0.f;
  bool isStopped = false;
  bool hasPath = false;
  bool started = false;  // its OnStart has run: it walks from then on
};

/// What a world keeps of a trigger collider from its making to its end: its shape lives here (the
/// collider is a view on it), beside what a step needs of its object.
struct ColliderSlot {
  Collider* collider;
  GameObject* object = nullptr;     // from its first enabling
  Transform* transform = nullptr;
  glm::vec3 center{0.f};
  glm::vec3 extent{1.f};  // a box's full size; a sphere's radius in x
  uint32_t id = 0;        // fresh on every enabling, so a re-enabled collider enters again
  bool sphere = false;
  bool isTrigger = true;
  bool shared = false;    // another collider of its object was enabled here beside it, once

  /// World centre and world half extents, followed through its transform. Inline: a step
  /// computes it for every collider.
  void WorldShape(glm::vec3& centre, glm::vec3& half) const;
};

/// The trigger world of one Runtime: the live colliders, the contacts of the last step, and the
/// walkable surfaces of the navigation agents. It steps after every fixed step of its runtime.
class PhysicsWorld {
 public:
  /// The world of the current runtime, created (and hooked into its fixed steps) on first use.
  /// Null when no runtime is running.
  static PhysicsWorld* Current();

  /// Width of a broadphase cell. 0 picks it each step from the colliders: twice the median
  /// collider width, so a typical collider touches one to four cells.
  float cellSize = 0;

  /// Finds the overlaps of this step and calls OnTriggerEnter for the pairs that began now.
  void Step();

  /// A pair of colliders by their registration ids, the smaller in the high half.
  using PairKey = uint64_t;
  struct Contact {
    PairKey key;
    Collider* a;  // the one registered first
    Collider* b;
    bool operator<(const Contact& o) const { return key < o.key; }
  };
  /// Overlapping pairs as of now, sorted by key, found through the grid (pairs of a collider
  /// whose removal is pending included; they raise no calls). The result is scratch
  /// that the next call replaces.
  const std::vector<Contact>& FindOverlaps();
  /// The same, found by testing every pair (for comparison; quadratic).
  std::vector<Contact> FindOverlapsAllPairs();

  /// Enabled colliders on active objects.
  int colliderCount() const { return static_cast<int>(activeColliders_); }
  /// Pairs that overlapped at the end of the last step.
  size_t contactCount() const { return contacts_.size(); }
  float lastCellSize() const { return lastCell_; }

  // Used by Collider / NavSurface / NavAgent. A collider or agent has its slot from its making
  // (Add) to its end (Remove); enabled ones (Register) come first in their list, in no
  // particular order, and the passes read only those.
  int32_t Add(Collider* c);
  void Remove(Collider* c);
  void Register(Collider* c);
  void Unregister(Collider* c);
  ColliderSlot& colliderSlot(int32_t slot) { return slots_[static_cast<size_t>(slot)]; }
  const ColliderSlot& colliderSlot(int32_t slot) const { return slots_[static_cast<size_t>(slot)]; }
  void Register(NavSurface* s);
  void Unregister(NavSurface* s);
  const std::vector<NavSurface*>& surfaces() const { return surfaces_; }
  int32_t Add(NavAgent* a);
  void Remove(NavAgent* a);
  void Register(NavAgent* a);
  void Unregister(NavAgent* a);
  AgentSlot& agentSlot(int32_t slot) { return agents_[static_cast<size_t>(slot)]; }
  const AgentSlot& agentSlot(int32_t slot) const { return agents_[static_cast<size_t>(slot)]; }
  /// Moves every started agent one frame towards its destination (after the behaviours' updates).
  void WalkAgents();

  /// Where colliders and agents made outside any runtime keep their fields; never stepped.
  static PhysicsWorld* Detached();
  /// The world that a new collider or agent keeps its fields in.
  static PhysicsWorld* ForNew();

  PhysicsWorld() = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  /// Colliders and agents still holding a slot lose it (their own end, later, leaves it be).
  ~PhysicsWorld();

 private:
  // What the pair tests read of a collider this step: 32 bytes, two to a cache line.
  struct Bounds {
    glm::vec3 min, max;
    float radius;  // of a sphere; negative for a box
    uint32_t id;
  };
  // The block of cells a collider's bounds touch, on the grid's two axes.
  struct Range {
    int32_t x0, y0, x1, y1;
  };
  struct Entry {
    uint32_t proxy;
    uint32_t hash;
    int32_t x, y;
  };
  void Gather();
  void PairsInCells(int32_t loX, int32_t loY, int32_t spanX, int32_t spanY, size_t entryCount, float inv);
  void PairsInHashedCells(size_t entryCount, float inv);
  bool FirstSharedCell(const Bounds& a, const Bounds& b, int32_t x, int32_t y, float inv) const;
  void PickCellSize();
  bool Shares(uint32_t proxy) const { return (sharing_[proxy / 64] >> (proxy % 64)) & 1; }
  const ColliderSlot& SlotOf(uint32_t proxy) const { return slots_[leftOut_ ? proxySlots_[proxy] : proxy]; }
  // Most pairs a cell offers are apart in their bounds: that test is inline, the shapes' is not.
  static bool Overlap(const Bounds& a, const Bounds& b) {
    return !(a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y ||
             a.max.z < b.min.z || b.max.z < a.min.z) &&
           ShapesOverlap(a, b);
  }
  static bool ShapesOverlap(const Bounds& a, const Bounds& b);
  // A pair as a step finds it: its key and its two proxies, the one registered first ahead; and
  // once it is known to begin, its two colliders, which outlive the proxies' numbering.
  union Pair {
    struct {
      PairKey key;
      uint32_t first, second;
    } found;
    struct {
      Collider* a;
      Collider* b;
    } begun;
  };
  void FindPairs();
  void ToContacts(std::vector<Contact>& out) const;
  void Add(uint32_t i, uint32_t j);
  void SortFound();
  void Dispatch(Collider* a, Collider* b);
  bool Takes(const Collider* c) const;

  // Swaps two slots of a list, keeping their owners' numbers right.
  template <class Slot, class Owner>
  static void SwapSlots(std::vector<Slot>& list, size_t i, size_t j, Owner* Slot::*owner);
  // The same for colliders and agents: a list's enabled slots come first, `active` of them.
  template <class Slot, class Owner>
  static int32_t AddSlot(std::vector<Slot>& list, Owner* o, Owner* Slot::*owner);
  template <class Slot, class Owner>
  void RemoveSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner);
  /// True when it became enabled now.
  template <class Slot, class Owner>
  bool EnableSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner);
  template <class Slot, class Owner>
  void DisableSlot(std::vector<Slot>& list, size_t& active, Owner* o, Owner* Slot::*owner);

  // These two grow by a sixteenth: at 56 bytes a slot they are a crowd's largest lists, and a
  // quarter's spare room would be 14 bytes a bot. The copying stays linear.
  std::vector<ColliderSlot> slots_;
  size_t activeColliders_ = 0;
  std::vector<NavSurface*> surfaces_;
  std::vector<AgentSlot> agents_;
  size_t activeAgents_ = 0;
  uint32_t nextId_ = 1;

  // Scratch kept between steps to avoid reallocating. A step's colliders are its proxies, by
  // index into bounds_; a proxy's slot has the same index unless the step left a collider out,
  // and then proxySlots_ has it.
  std::vector<Bounds> bounds_;
  std::vector<uint32_t> proxySlots_;
  std::vector<uint64_t> sharing_;  // by proxy: its slot is `shared`
  bool leftOut_ = false;
  glm::vec3 centreLo_{0.f}, centreHi_{0.f};  // of this step's proxies
  int axisU_ = 0, axisV_ = 2;                 // the grid's axes
  std::vector<uint32_t> large_;
  std::vector<Entry> entries_, sorted_;
  std::vector<Range> ranges_;
  std::vector<uint32_t> cellProxies_;
  std::vector<uint32_t> bucketStart_;
  std::vector<float> widths_;
  std::vector<Pair> found_, sortScratch_;  // the scratch also holds a step's new pairs
  std::vector<Contact> overlaps_;          // filled only for FindOverlaps
  std::vector<PairKey> contacts_;  // sorted
  float lastCell_ = 0;
};

}  // namespace engine
