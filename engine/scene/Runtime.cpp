#include "engine/scene/Runtime.h"

#include <algorithm>

#include "engine/base/FrameCost.h"
#include "engine/base/Growth.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"

namespace engine {

namespace {
thread_local Runtime* g_current = nullptr;

template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c->GetType().name + " on \"" +
               (c->gameObject() ? c->gameObject()->name() : std::string()) + "\": " + e.what());
  }
}
}  // namespace

Runtime::Runtime() : previous_(g_current) { g_current = this; }

Runtime::~Runtime() {
  Shutdown();
  for (auto& r : coroutines_)
    if (r->root) r->root.destroy();
  coroutines_.clear();
  g_current = previous_;
}

Runtime::ObjectList::~ObjectList() {
  for (GameObject* go : items) delete go;
}

Runtime* Runtime::Current() { return g_current; }

int Runtime::AddStage(FrameStage stage, std::function<void()> fn) {
  int id = nextStageId_++;
  stages_[static_cast<int>(stage)].push_back({id, std::make_shared<const std::function<void()>>(std::move(fn))});
  return id;
}

void Runtime::RemoveStage(int id) {
  for (auto& list : stages_)
    for (auto& s : list)
      if (s.id == id) s.fn = nullptr;  // purged lazily: the stage may be running
}

void Runtime::RunStage(FrameStage stage) {
  auto& list = stages_[static_cast<int>(stage)];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].fn) {
      auto fn = list[i].fn;  // the step may add or remove stages
      (*fn)();
    }
  std::erase_if(list, [](const StageFn& s) { return !s.fn; });
}

GameObject* Runtime::NewObject(std::string name, Transform* parent, bool rect) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  GameObject* raw = go.get();
  raw->SetName(std::move(name));
  raw->sceneId_ = parent ? parent->gameObject()->sceneId_ : scenes_.sceneId_;
  std::unique_ptr<Transform> t = rect ? std::make_unique<RectTransform>() : std::make_unique<Transform>();
  t->owner_ = raw;
  t->isTransform_ = true;
  t->created_ = true;
  // First in the list, where transform() reads it.
  raw->components_.push_back(std::move(t));
  raw->slot_ = static_cast<uint32_t>(objectList_.items.size());
  ReserveOneMore(objectList_.items);
  objectList_.items.push_back(go.release());
  if (parent) {
    raw->transform()->parent_ = parent;
    parent->OwnChildren().push_back(raw->transform());
    raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  }
  return raw;
}

Runtime::Record& Runtime::RecordOf(Component* c) {
  c->hasRecord_ = true;
  return records_[c];
}

Runtime::Record* Runtime::FindRecord(const Component* c) {
  if (!c->hasRecord_) return nullptr;
  auto it = records_.find(c);
  return it == records_.end() ? nullptr : &it->second;
}

const Runtime::Record* Runtime::FindRecord(const Component* c) const {
  return const_cast<Runtime*>(this)->FindRecord(c);
}

void Runtime::ReleaseRecord(Component* c) {
  if (!c->hasRecord_) return;
  c->hasRecord_ = false;
  auto it = records_.find(c);
  if (it == records_.end()) return;
  // A timer never outlives its owner, whatever path its owner took here.
  if (it->second.timers) std::erase_if(timers_, [c](const Timer& t) { return t.owner == c; });
  auto ending = std::move(it->second.subscriptions);  // ending one may run code that subscribes anew
  records_.erase(c);
}

std::vector<Subscription> Runtime::TakeSubscriptions(const Component* c) {
  Record* r = FindRecord(c);
  return r ? std::move(r->subscriptions) : std::vector<Subscription>();
}

void Runtime::Register(Component* c) {
  if (c->isTransform_) return;
  // The passes walk only the components that override their hook, which matters for crowds of
  // thousands. A class without a description of its own may override any: it gets them all.
  const TypeInfo& type = c->GetType();
  const bool described = type.cppType && *type.cppType == typeid(*c);
  const uint8_t hooks = described ? type.frameHooks : 7;
  // Nothing runs at the start of one with neither OnStart nor a frame hook, and nothing asks
  // whether it has started: it counts as started and never waits in the start queue.
  if (!hooks && !type.startHook) c->started_ = true;
  if (!hooks) return;
  Record& record = RecordOf(c);
  for (int pass = 0; pass < 3; ++pass) {
    if (!(hooks & (1 << pass))) continue;
    record.updateIndex[pass] = static_cast<int32_t>(updates_[pass].size());
    updates_[pass].push_back(c);
    updateRecords_[pass].push_back(&record);
  }
}

void Runtime::Unlist(Component* c) {
  Record* r = FindRecord(c);
  if (!r) return;
  for (int pass = 0; pass < 3; ++pass)
    if (r->updateIndex[pass] >= 0) {
      const size_t slot = static_cast<size_t>(r->updateIndex[pass]);
      updates_[pass][slot] = nullptr;
      updateRecords_[pass][slot] = nullptr;
      updatesGap_[pass] = std::min(updatesGap_[pass], slot);
      ++updatesNulls_[pass];
      r->updateIndex[pass] = -1;
    }
}

void Runtime::Enabled(Component* c) {
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    ReserveOneMore(pendingStart_);
    pendingStart_.push_back(c);
  }
}

void Runtime::RequestDestroy(Object* object) {
  if (object->destroyRequested_) return;
  if (auto* t = dynamic_cast<Transform*>(object); t && t->isTransform_) {
    Log::Error("a Transform cannot be destroyed on its own; destroy its GameObject \"" + t->gameObject()->name() + "\"");
    return;
  }
  object->destroyRequested_ = true;
  pendingDestroy_.emplace_back(object);
}

void Runtime::LoadFirstScene(int index) {
  scenes_.LoadScene(index);
  ApplySceneLoad();
}

void Runtime::Step(float realDelta) {
  ++Time::frameCount;
  Time::unscaledDeltaTime = realDelta;
  Time::deltaTime = std::min(realDelta, maximumDeltaTime) * Time::timeScale;
  gameTime_ += Time::deltaTime;
  realTime_ += realDelta;
  Time::time = static_cast<float>(gameTime_);
  Time::unscaledTime = Time::realtimeSinceStartup = static_cast<float>(realTime_);

  RunStage(FrameStage::Deliver);
  RunStarts();
  RunFixedSteps();
  RunUpdates(&Component::OnUpdate, 1);
  RunStage(FrameStage::AfterUpdate);
  RunTimers();
  RunCoroutines(false);
  RunStage(FrameStage::Tweens);
  RunUpdates(&Component::OnLateUpdate, 2);
  RunStage(FrameStage::Render);
  RunCoroutines(true);
  FlushDestroyed();
  ApplySceneLoad();
  CompactObjects(false);
}

namespace {
bool GoingAway(const Component* c) {
  if (c->IsDestroyRequested()) return true;
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroyRequested()) return true;
  return false;
}
}  // namespace

void Runtime::RunStarts() {
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    c->startQueued_ = false;
    if (c->started_ || !c->live_) continue;  // re-queued when it is enabled again
    if (GoingAway(c)) continue;  // never start what this frame destroys
    c->started_ = true;
    Guarded(c, "OnStart", [c] { c->OnStart(); });
  }
}

void Runtime::RunFixedSteps() {
  const float frameDelta = Time::deltaTime;
  const double step = Time::fixedDeltaTime;
  if (step <= 0) return;
  fixedAccumulator_ += frameDelta;
  int steps = 0;
  // A tiny tolerance keeps 60 Hz frames over 50 Hz steps from drifting on rounding.
  while (fixedAccumulator_ + 1e-7 >= step && steps < 8) {
    Time::deltaTime = static_cast<float>(step);
    RunUpdates(&Component::OnFixedUpdate, 0);
    RunStage(FrameStage::AfterFixedStep);
    fixedAccumulator_ -= step;
    ++steps;
  }
  if (steps == 8) fixedAccumulator_ = 0;
  Time::deltaTime = frameDelta;
}

void Runtime::RunUpdates(void (Component::*hook)(), int pass) {
  const std::vector<Component*>& list = updates_[pass];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // Components lie all over the heap: fetch a few ahead.
    if (i + 8 < n && list[i + 8]) __builtin_prefetch(list[i + 8]);
    Component* c = list[i];
    if (!c || !c->started_ || !c->live_) continue;
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      Log::Error("update of " + c->GetType().name + " on \"" + c->gameObject()->name() + "\": " + e.what());
    }
  }
}

void Runtime::AddTimer(Timer timer) {
  ++RecordOf(timer.owner).timers;
  timers_.push_back(std::move(timer));
}

void Runtime::CancelTimers(const Component* owner, std::string_view method, bool all) {
  const Record* r = FindRecord(owner);
  if (!r || !r->timers) return;
  for (auto& t : timers_)
    if (t.owner == owner && (all || (!t.fn && t.method == method))) t.cancelled = true;
}

bool Runtime::HasTimer(const Component* owner, std::string_view method) const {
  const Record* r = FindRecord(owner);
  if (!r || !r->timers) return false;
  for (auto& t : timers_)
    if (!t.cancelled && t.owner == owner && !t.fn && t.method == method) return true;
  return false;
}

void Runtime::RunTimers() {
  const size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    if (timers_[i].cancelled || gameTime_ + 1e-9 < timers_[i].due) continue;
    Component* owner = timers_[i].owner;
    std::function<void()> fn = timers_[i].fn;
    std::string method = timers_[i].method;
    if (timers_[i].rate < 0) timers_[i].cancelled = true;
    else timers_[i].due += std::max<double>(timers_[i].rate, 1e-6);
    if (fn) {
      Guarded(owner, "timer", fn);
      continue;
    }
    const Operation* op = owner->GetType().FindOperation(method);
    // A timer has no argument to give: an operation that needs one is refused like a missing one.
    if (!op || op->arg != ArgKind::None) {
      Log::Error("Invoke(\"" + method + "\") on " + owner->GetType().name +
                 (op ? ": the operation takes an argument" : ": no operation of that name"));
      CancelTimers(owner, method, false);
      continue;
    }
    Guarded(owner, "timer", [&] { op->invoke(owner, OpArg{}); });
  }
  std::erase_if(timers_, [this](const Timer& t) {
    if (t.cancelled)
      if (Record* r = FindRecord(t.owner)) --r->timers;
    return t.cancelled;
  });
}

std::shared_ptr<CoroutineRecord> Runtime::Start(Component* owner, Coroutine routine) {
  if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    Log::Error("coroutine of " + owner->GetType().name + " not started: its object \"" +
               (owner->gameObject() ? owner->gameObject()->name() : std::string()) + "\" is inactive");
    return nullptr;
  }
  auto handle = routine.Release();
  auto rec = std::make_shared<CoroutineRecord>();
  rec->owner = owner;
  rec->root = rec->leaf = handle;
  handle.promise().record = rec.get();
  coroutines_.push_back(rec);
  ++RecordOf(owner).routines;
  Resume(*rec);
  return rec;
}

void Runtime::Resume(CoroutineRecord& r) {
  if (r.stopped || r.wait == WaitKind::Done || r.running) return;
  r.wait = WaitKind::Running;
  r.running = true;
  r.leaf.resume();
  r.running = false;
  if (r.root.done()) r.wait = WaitKind::Done;
}

void Runtime::Stop(CoroutineRecord& r) { r.stopped = true; }

void Runtime::StopCoroutinesOf(const Component* owner) {
  const Record* rec = FindRecord(owner);
  if (!rec || !rec->routines) return;
  for (auto& r : coroutines_)
    if (r->owner == owner) r->stopped = true;
}

void Runtime::RunCoroutines(bool endOfFrame) {
  if (endOfFrame) ++endPass_;  // routines that wait from now on belong to the next pass
  const size_t n = coroutines_.size();
  const int frame = Time::frameCount;
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<CoroutineRecord> r = coroutines_[i];
    if (r->stopped || r->running) continue;
    bool due = false;
    if (endOfFrame) {
      due = r->wait == WaitKind::EndOfFrame && r->pass < endPass_;
    } else if (r->frame < frame) {
      switch (r->wait) {
        case WaitKind::NextFrame: due = true; break;
        case WaitKind::GameTime: due = gameTime_ + 1e-9 >= r->until; break;
        case WaitKind::RealTime: due = realTime_ + 1e-9 >= r->until; break;
        case WaitKind::Until: {
          Component* owner = r->owner;
          Guarded(owner, "WaitUntil", [&] { due = r->predicate && r->predicate(); });
          break;
        }
        default: break;
      }
    }
    if (due) Resume(*r);
  }
  PurgeCoroutines();
}

void Runtime::PurgeCoroutines() {
  std::erase_if(coroutines_, [this](const std::shared_ptr<CoroutineRecord>& r) {
    if (r->running || (!r->stopped && r->wait != WaitKind::Done)) return false;
    r->stopped = true;
    if (r->root) r->root.destroy();
    r->root = r->leaf = {};
    if (Record* owner = FindRecord(r->owner)) --owner->routines;
    return true;
  });
}

void Runtime::FlushDestroyed() {
  // Hooks run during destruction may ask for more; a bounded number of rounds settles it.
  for (int round = 0; round < 16 && !pendingDestroy_.empty(); ++round) {
    std::vector<Ref<Object>> batch;
    batch.swap(pendingDestroy_);
    for (auto& ref : batch)
      if (Object* o = ref.get()) DestroyNow(o);
  }
  PurgeCoroutines();
}

void Runtime::DestroyNow(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) return DestroyObjectNow(go);
  if (auto* c = dynamic_cast<Component*>(object)) return DestroyComponentNow(c, true);
}

void Runtime::DestroyComponentNow(Component* c, bool removeFromOwner) {
  if (c->live_) {
    c->live_ = false;
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
  c->EndSubscriptions();
  StopCoroutinesOf(c);
  // Timers go now, not at the next pass: that pass must never see a deleted owner.
  if (Record* r = FindRecord(c); r && r->timers) {
    std::erase_if(timers_, [c](const Timer& t) { return t.owner == c; });
    r->timers = 0;
  }
  if (c->created_) {
    c->created_ = false;
    Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
  if (const Record* r = FindRecord(c); r && r->routines) {
    StopCoroutinesOf(c);  // OnDestroy may have started one
    // A routine's frame may hold references into its component: free it while the component lives.
    PurgeCoroutines();
  }
  Unlist(c);
  ReleaseRecord(c);
  if (c->startQueued_) std::erase(pendingStart_, c);
  if (removeFromOwner) {
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);  // deletes it
  }
}

namespace {
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

void Runtime::DestroyObjectNow(GameObject* root) {
  // Hooks run here may make children under the dying object (a farewell effect) or add
  // components to it; those were created and enabled, so they too are disabled and destroyed
  // before anything is freed. Rounds go on until one runs no hook. A chain that never settles
  // has its subtree deactivated, so what its last hooks make is never created, and one more
  // round sweeps that up without hooks.
  constexpr int kRounds = 32;
  std::vector<GameObject*> tree;
  for (int round = 0;; ++round) {
    tree.clear();
    CollectSubtree(root, tree);
    if (round == kRounds) {
      Log::Error("destroying \"" + root->name() + "\": its hooks keep making objects under it");
      for (GameObject* go : tree) go->activeInHierarchy_ = false;
    }
    bool ran = false;
    for (GameObject* go : tree) {
      go->destroyRequested_ = true;
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        c->destroyRequested_ = true;
        if (c->live_) {
          c->live_ = false;
          ran = true;
          Guarded(c, "OnDisable", [c] { c->OnDisable(); });
          c->EndSubscriptions();
        }
      }
    }
    for (GameObject* go : tree)
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        ran = ran || c->created_;
        DestroyComponentNow(c, false);  // also drops it from every list of the runtime
      }
    if (!ran || round > kRounds) break;
  }
  if (Transform* parent = root->transform()->parent()) std::erase(parent->OwnChildren(), root->transform());
  for (GameObject* go : tree) {
    // What the last round's hooks gave a component after its own went goes with it.
    for (auto& c : go->components_) ReleaseRecord(c.get());
    const size_t slot = go->slot_;
    objectsGap_ = std::min(objectsGap_, slot);
    ++objectsNulls_;
    objectList_.items[slot] = nullptr;
    delete go;  // gone from here on
  }
}

namespace {
// Closing a list's gaps rewrites it from the first one on, and the crowd losing a few members a
// frame from its front would pay for its whole list every frame: a large list waits until an
// eighth of it is gaps (its passes skip them meanwhile).
bool WorthCompacting(size_t gaps, size_t size) { return size < 4096 || gaps * 8 >= size; }
}  // namespace

void Runtime::CompactObjects(bool always) {
  if (objectsGap_ != kNoGap && (always || WorthCompacting(objectsNulls_, objectList_.items.size()))) {
    size_t w = objectsGap_;
    std::vector<GameObject*>& list = objectList_.items;
    for (size_t r = w; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      list[w]->slot_ = static_cast<uint32_t>(w);
      ++w;
    }
    list.resize(w);
    objectsGap_ = kNoGap;
    objectsNulls_ = 0;
  }
  for (int pass = 0; pass < 3; ++pass) {
    if (updatesGap_[pass] == kNoGap || !(always || WorthCompacting(updatesNulls_[pass], updates_[pass].size()))) continue;
    std::vector<Component*>& list = updates_[pass];
    std::vector<Record*>& records = updateRecords_[pass];
    size_t w = updatesGap_[pass];
    for (size_t r = w; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      records[w] = records[r];
      records[w]->updateIndex[pass] = static_cast<int32_t>(w);
      ++w;
    }
    list.resize(w);
    records.resize(w);
    updatesGap_[pass] = kNoGap;
    updatesNulls_[pass] = 0;
  }
}

void Runtime::ApplySceneLoad() {
  for (int guard = 0; guard < 4 && scenes_.pending_ >= 0; ++guard) {
    CostScope cost(Cost::SceneLoad);
    const int index = scenes_.pending_;
    scenes_.pending_ = -1;
    for (GameObject* go : objectList_.items)
      if (go && !go->transform()->parent() && go->sceneId_ != GameObject::kKeptScene) RequestDestroy(go);
    FlushDestroyed();
    CompactObjects(true);
    ++scenes_.sceneId_;
    scenes_.activeIndex_ = index;
    scenes_.activeName_ = scenes_.scenes_[static_cast<size_t>(index)].name;
    if (auto& build = scenes_.scenes_[static_cast<size_t>(index)].build) {
      try {
        build();
      } catch (const std::exception& e) {
        Log::Error("building scene \"" + scenes_.activeName_ + "\": " + e.what());
      }
    }
    // What the new scene's creation hooks asked to destroy (a duplicate singleton) goes with
    // this frame, before anything of it starts.
    FlushDestroyed();
    if (scenes_.onSceneLoaded) scenes_.onSceneLoaded(scenes_.activeName_, index);
  }
}

void Runtime::Shutdown() {
  scenes_.pending_ = -1;
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    for (GameObject* go : objectList_.items)
      if (go && !go->transform()->parent()) {
        RequestDestroy(go);
        any = true;
      }
    if (!any) break;
    FlushDestroyed();
    CompactObjects(true);
  }
}

}  // namespace engine
