#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Coroutine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

/// Places in the frame where a facility (HTTP, physics, tweens, rendering) plugs in.
enum class FrameStage {
  Deliver,        // 1: finished transfers and queued messages
  AfterFixedStep, // 3: after each fixed step's OnFixedUpdate (trigger contacts)
  AfterUpdate,    // 4: after the behaviours' OnUpdate (the navigation agents' walk)
  Tweens,         // 5: after timers and coroutines
  Render,         // 7
  Count
};

/// Owns the objects and runs the frame, always in this order:
///  1 deliver, 2 OnStart, 3 fixed steps, 4 OnUpdate and the agents' walk, 5 timers / coroutines / tweens,
///  6 OnLateUpdate, 7 render, 8 end-of-frame coroutines, 9 destruction, then a scene load.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime of this thread's game (one at a time).
  static Runtime* Current();

  /// One frame that took `realDelta` seconds of real time.
  void Step(float realDelta);
  /// Game time per frame is capped so that a long stall does not explode the fixed steps.
  float maximumDeltaTime = 1.0f / 3.0f;

  SceneManager& scenes() { return scenes_; }
  /// Loads the build list's scene `index` now (start-up, tests), before any frame has run.
  void LoadFirstScene(int index = 0);

  /// Adds a facility's step at `stage`; it runs in the order added. Returns an id for RemoveStage.
  int AddStage(FrameStage stage, std::function<void()> fn);
  void RemoveStage(int id);

  /// Destroys every object now, running their hooks (normal shutdown).
  void Shutdown();

  /// State a facility keeps per runtime (tweens, pointer input), made on first use. It is
  /// destroyed with the runtime, after the objects, so runtimes made in sequence start clean.
  template <class T>
  T& Facility() {
    for (auto& f : facilities_)
      if (f.first == &kFacilityKey<T>) return *static_cast<T*>(f.second.get());
    auto made = std::make_shared<T>();
    facilities_.emplace_back(&kFacilityKey<T>, made);
    return *made;
  }

  // Used by GameObject / Component; not for game code.
  GameObject* NewObject(std::string name, Transform* parent, bool rect);
  void RequestDestroy(Object* object);
  void Register(Component* c);
  void Enabled(Component* c);  // the component just became live
  std::shared_ptr<CoroutineRecord> Start(Component* owner, Coroutine routine);
  void Stop(CoroutineRecord& record);
  void StopCoroutinesOf(const Component* owner);
  struct Timer {
    Component* owner;
    std::string method;
    std::function<void()> fn;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
  };
  void AddTimer(Timer timer);
  void CancelTimers(const Component* owner, std::string_view method, bool all);
  bool HasTimer(const Component* owner, std::string_view method) const;
  const std::vector<GameObject*>& objects() const { return objectList_.items; }
  void Resume(CoroutineRecord& record);
  /// The subscriptions of `c`, made with its record on first use.
  std::vector<Subscription>& SubscriptionsOf(Component* c) { return RecordOf(c).subscriptions; }
  /// Takes them away (ending them is the caller's).
  std::vector<Subscription> TakeSubscriptions(const Component* c);
  /// Components that have a record (tests, benchmarks): most should not.
  size_t recordCount() const { return records_.size(); }
  double gameTime() const { return gameTime_; }
  double realTime() const { return realTime_; }
  long endPass() const { return endPass_; }

 private:
  // What only some components need, kept here rather than in every component (see hasRecord_).
  struct Record {
    int32_t updateIndex[3] = {-1, -1, -1};  // slots in the fixed, update and late lists
    int routines = 0;                       // started routines not yet purged
    int timers = 0;                         // timers not yet purged
    std::vector<Subscription> subscriptions;
  };
  Record& RecordOf(Component* c);
  Record* FindRecord(const Component* c);
  const Record* FindRecord(const Component* c) const;
  void ReleaseRecord(Component* c);

  void RunStarts();
  void RunFixedSteps();
  /// Pass 0 fixed, 1 update, 2 late.
  void RunUpdates(void (Component::*hook)(), int pass);
  void Unlist(Component* c);
  void RunTimers();
  void RunCoroutines(bool endOfFrame);
  void PurgeCoroutines();
  void FlushDestroyed();
  void DestroyNow(Object* object);
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c, bool removeFromOwner);
  void ApplySceneLoad();
  void RunStage(FrameStage stage);
  /// Closes the lists' gaps: at once with `always`, else once they are many (see the .cpp).
  void CompactObjects(bool always);

  SceneManager scenes_;
  // By component, for those that have one (nodes: a record stays where it is while others come
  // and go). Before the objects, so that it outlives them.
  std::unordered_map<const Component*, Record> records_;
  // Live objects in creation order, null where destroyed until compacted, and owned here: one
  // list rather than an owning one beside a plain one. Goes where the objects always went, after
  // the members below.
  struct ObjectList {
    std::vector<GameObject*> items;
    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ~ObjectList();
  };
  ObjectList objectList_;
  // Per pass (fixed, update, late): the behaviours that need it, in creation order; null where
  // destroyed. Beside each, its record, so that compacting rewrites the slots without a lookup
  // while the passes read only the components.
  std::vector<Component*> updates_[3];
  std::vector<Record*> updateRecords_[3];
  std::vector<Component*> pendingStart_;
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<Timer> timers_;
  std::vector<std::shared_ptr<CoroutineRecord>> coroutines_;
  struct StageFn {
    int id;
    // Shared, so a running step stays alive when it is removed or the list grows under it,
    // without copying the callable (and its captures) every frame.
    std::shared_ptr<const std::function<void()>> fn;
  };
  std::vector<StageFn> stages_[static_cast<int>(FrameStage::Count)];
  int nextStageId_ = 1;
  double fixedAccumulator_ = 0;
  double gameTime_ = 0;
  double realTime_ = 0;
  long endPass_ = 0;
  // The first null slot of objectList_ and of each pass list (kNoGap when there is none): compacting
  // starts there, so a crowd losing a few members a frame rewrites only the tail of its lists.
  static constexpr size_t kNoGap = static_cast<size_t>(-1);
  size_t objectsGap_ = kNoGap;
  size_t updatesGap_[3] = {kNoGap, kNoGap, kNoGap};
  size_t objectsNulls_ = 0;  // the gaps themselves
  size_t updatesNulls_[3] = {0, 0, 0};
  Runtime* previous_ = nullptr;
  template <class T>
  static constexpr char kFacilityKey = 0;
  // Last member, so the first destroyed: objects are gone by then, and facilities may still
  // read the rest of the runtime while they go.
  std::vector<std::pair<const void*, std::shared_ptr<void>>> facilities_;
};

}  // namespace engine
