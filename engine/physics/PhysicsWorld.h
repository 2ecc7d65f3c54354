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
  /// Overlapping pairs as of now, sorted by key, found through the grid (pairs of an object whose
  /// destruction is pending included; they raise no calls). The result is scratch that the next
  /// call replaces.
  const std::vector<Contact>& FindOverlaps();
  /// The same, found by testing every pair (for comparison; quadratic).
  std::vector<Contact> FindOverlapsAllPairs();

  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  /// Pairs that overlapped at the end of the last step.
  size_t contactCount() const { return contacts_.size(); }
  float lastCellSize() const { return lastCell_; }

  // Used by Collider / NavSurface / NavAgent.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(NavSurface* s);
  void Unregister(NavSurface* s);
  const std::vector<NavSurface*>& surfaces() const { return surfaces_; }
  struct AgentSlot {
    NavAgent* agent;
    Transform* transform;
  };
  void Register(NavAgent* a);
  void Unregister(NavAgent* a);
  const std::vector<AgentSlot>& agents() const { return agents_; }

 private:
  struct Proxy {
    glm::vec3 min, max;
    glm::vec3 centre, half;  // half.x is the radius of a sphere
    Collider* collider;
    GameObject* object;
    uint32_t id;
    int32_t large;  // index in large_, or -1
    bool sphere;
  };
  struct Entry {
    uint32_t proxy;
    uint32_t hash;
    int32_t x, y, z;
  };
  struct Range {
    glm::ivec3 lo, hi;  // the block of cells a proxy's bounds touch
  };
  void Gather();
  void PairsInCells(const glm::ivec3& lo, const glm::ivec3& span, const glm::vec3& inv);
  void PairsInHashedCells(size_t entryCount, const glm::vec3& inv);
  static bool FirstSharedCell(const Proxy& a, const Proxy& b, const glm::ivec3& cell, const glm::vec3& inv);
  void PickCellSize();
  static bool Overlap(const Proxy& a, const Proxy& b);
  void Add(const Proxy& a, const Proxy& b);
  void Dispatch(const Contact& c);
  bool Takes(const Collider* c) const;

  std::vector<Collider*> colliders_;
  std::vector<Transform*> transforms_;  // colliders_' transforms, side by side, for fetching ahead
  std::vector<NavSurface*> surfaces_;
  // Enabled agents, mostly in the order the update pass meets them: each fetches those a few
  // places after it.
  std::vector<AgentSlot> agents_;
  uint32_t nextId_ = 1;

  // Scratch kept between steps to avoid reallocating.
  std::vector<Proxy> proxies_;
  std::vector<uint32_t> large_;
  std::vector<Entry> entries_, sorted_;
  std::vector<Range> ranges_;
  std::vector<uint32_t> cellProxies_;
  std::vector<uint32_t> bucketStart_;
  std::vector<float> widths_;
  std::vector<Contact> found_;
  std::vector<Contact> entered_;
  std::vector<PairKey> contacts_;  // sorted
  float lastCell_ = 0;
};

}  // namespace engine
