#include "engine/tween/Tween.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Frame times are floats summed over many frames; without a tolerance a delay of 0.5 s at a
// 0.02 s step would end one frame late.
constexpr double kTimeEpsilon = 1e-6;

uint64_t g_nextSerial = 1;

float ZAngle(const Transform& t) {
  float z = t.localEulerAngles().z;
  z = std::fmod(z, 360.f);
  return z < 0 ? z + 360.f : z;
}

}  // namespace

// ---- Tween handle ----

Tween& Tween::SetDelay(float seconds) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot && !(e.hot->flags & TweenManager::kStarted))
      e.hot->elapsed = -static_cast<double>(seconds > 0 ? seconds : 0);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot) e.hot->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot) {
      e.hot->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
      e.hot->loopType = type;
    }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot) {
      if (unscaled) e.hot->flags |= TweenManager::kUnscaled;
      else e.hot->flags &= static_cast<uint8_t>(~TweenManager::kUnscaled);
    }
  return *this;
}

Tween& Tween::OnStart(std::function<void()> step) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot && !(e.hot->flags & TweenManager::kStarted)) e.cold->onStart = std::move(step);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> step) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot) e.cold->onComplete = std::move(step);
  return *this;
}

void Tween::Kill(bool complete) {
  auto* m = TweenManager::Current();
  if (!m) return;
  auto e = m->Find(*this);
  if (!e.hot) return;
  if (!complete) {
    e.hot->flags |= TweenManager::kDead;
    m->anyDead_ = true;
    return;
  }
  ++m->busy_;
  const uint32_t handle = slot_;
  if (!(e.hot->flags & TweenManager::kStarted)) m->Begin(handle);
  if (m->Find(*this).hot) m->Finish(handle, true);
  m->EndBusy();
}

bool Tween::IsPlaying() const {
  auto* m = TweenManager::Current();
  return m && m->Find(*this).hot;
}

// ---- Manager ----

TweenManager* TweenManager::Current() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  return &rt->Facility<TweenManager>();
}

TweenManager::TweenManager() {
  if (Runtime* rt = Runtime::Current())
    stage_ = rt->AddStage(FrameStage::Tweens, [this] { Advance(Time::deltaTime, Time::unscaledDeltaTime); });
  handles_.emplace_back();  // slot 0 is never handed out, so a default handle names nothing
}

TweenManager::~TweenManager() = default;

int TweenManager::activeCount() const {
  int n = 0;
  for (const Hot& h : hot_)
    if (!(h.flags & kDead) && h.token->object) ++n;
  for (const Hot& h : pendingHot_)
    if (!(h.flags & kDead) && h.token->object) ++n;
  return n;
}

TweenManager::Entry TweenManager::At(uint32_t handle) {
  const HandleSlot& s = handles_[handle];
  if (s.pending) return {&pendingHot_[s.index], &pendingCold_[s.index]};
  return {&hot_[s.index], &cold_[s.index]};
}

TweenManager::Entry TweenManager::Find(const Tween& t) {
  if (t.slot_ == 0 || t.slot_ >= handles_.size() || handles_[t.slot_].serial != t.serial_) return {nullptr, nullptr};
  Entry e = At(t.slot_);
  if ((e.hot->flags & kDead) || !e.hot->token->object) return {nullptr, nullptr};
  return e;
}

Tween TweenManager::Start(Spec spec) {
  if (!spec.target) {
    Log::Error("a tween needs a target object; it dies with it");
    return {};
  }
  uint32_t handle;
  if (!freeHandles_.empty()) {
    handle = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    handle = static_cast<uint32_t>(handles_.size());
    handles_.emplace_back();
  }
  const bool pending = busy_ > 0;
  auto& hots = pending ? pendingHot_ : hot_;
  auto& colds = pending ? pendingCold_ : cold_;
  HandleSlot& slot = handles_[handle];
  slot.serial = g_nextSerial++;
  slot.index = static_cast<uint32_t>(hots.size());
  slot.pending = pending;

  Hot& h = hots.emplace_back();
  h.token = spec.target->lifeToken().get();
  h.field = spec.field;
  h.duration = spec.duration > 0 ? spec.duration : 0;
  h.kind = spec.kind;
  h.components = static_cast<uint8_t>(spec.components);
  h.rotate = spec.rotate;
  h.handle = handle;
  for (int i = 0; i < 4; ++i) h.to[i] = spec.end[i];
  Cold& c = colds.emplace_back();
  c.target = spec.target;
  c.read = std::move(spec.read);
  c.write = std::move(spec.write);

  Tween t;
  t.slot_ = handle;
  t.serial_ = slot.serial;
  return t;
}

void TweenManager::Begin(uint32_t handle) {
  Entry e = At(handle);
  Hot& h = *e.hot;
  h.flags |= kStarted;
  if (h.elapsed < 0) h.elapsed = 0;
  switch (h.kind) {
    case Kind::Field: {
      const float* f = static_cast<const float*>(h.field);
      for (int i = 0; i < h.components; ++i) h.from[i] = f[i];
      break;
    }
    case Kind::RotateZ: {
      const auto* t = static_cast<const Transform*>(h.field);
      const glm::vec3 euler = t->localEulerAngles();
      h.from[0] = ZAngle(*t);
      h.from[1] = h.to[1] = euler.x;
      h.from[2] = h.to[2] = euler.y;
      if (h.rotate == RotateMode::Relative) {
        h.to[0] += h.from[0];
      } else if (h.rotate == RotateMode::Shortest) {
        float d = std::fmod(h.to[0] - h.from[0], 360.f);
        if (d > 180.f) d -= 360.f;
        if (d < -180.f) d += 360.f;
        h.to[0] = h.from[0] + d;
      }
      break;
    }
    case Kind::Callable:
      if (e.cold->read) e.cold->read(h.from);
      break;
    case Kind::Call: break;
  }
  if (e.cold->onStart) {
    // Moved out first: the step may start tweens, which must not move it while it runs.
    auto step = std::move(e.cold->onStart);
    e.cold->onStart = nullptr;
    step();
  }
}

void TweenManager::WriteValue(Hot& h, Cold& c, float t) {
  if (h.kind == Kind::Call) return;
  const float e = Evaluate(h.ease, t);
  float v[4];
  const int n = h.components;
  if (e == 1.f) {
    for (int i = 0; i < n; ++i) v[i] = h.to[i];
  } else {
    for (int i = 0; i < n; ++i) v[i] = h.from[i] + (h.to[i] - h.from[i]) * e;
  }
  switch (h.kind) {
    case Kind::Field: {
      float* f = static_cast<float*>(h.field);
      for (int i = 0; i < n; ++i) f[i] = v[i];
      break;
    }
    case Kind::RotateZ:
      static_cast<Transform*>(h.field)->localRotation = glm::quat(glm::radians(glm::vec3(h.from[1], h.from[2], v[0])));
      break;
    case Kind::Callable:
      if (c.write) c.write(v);
      break;
    case Kind::Call: break;
  }
}

void TweenManager::Finish(uint32_t handle, bool toLastLoop) {
  Entry e = At(handle);
  Hot& h = *e.hot;
  // Jump to the end of the last loop (or, when endless, of the current one).
  if (toLastLoop && h.loops > 0 && h.loop < h.loops - 1) {
    const int skip = h.loops - 1 - h.loop;
    if (h.loopType == LoopType::Incremental)
      for (int i = 0; i < h.components; ++i) {
        const float d = h.to[i] - h.from[i];
        h.from[i] += d * static_cast<float>(skip);
        h.to[i] += d * static_cast<float>(skip);
      }
    h.loop += skip;
  }
  const bool backwards = h.loopType == LoopType::Yoyo && (h.loop & 1);
  WriteValue(h, *e.cold, backwards ? 0.f : 1.f);
  h.loop = h.loops > 0 ? h.loops : h.loop + 1;
  h.flags |= kDead;
  anyDead_ = true;
  if (e.cold->onComplete) {
    auto step = std::move(e.cold->onComplete);
    e.cold->onComplete = nullptr;
    step();
  }
}

void TweenManager::StepOne(uint32_t handle, float dt) {
  Hot* h = At(handle).hot;
  h->elapsed += dt;
  if (!(h->flags & kStarted)) {
    if (h->elapsed < -kTimeEpsilon) return;
    const double carried = h->elapsed > 0 ? h->elapsed : 0;
    Begin(handle);
    h = At(handle).hot;
    if (h->flags & kDead) return;  // killed by its own start step
    h->elapsed = carried;
  }
  if (h->duration <= 0) return Finish(handle, true);
  if (h->elapsed + kTimeEpsilon >= h->duration) {
    const double done = std::floor((h->elapsed + kTimeEpsilon) / h->duration);
    if (h->loops > 0 && h->loop + done >= h->loops) return Finish(handle, true);
    const int k = static_cast<int>(done);
    h->loop += k;
    h->elapsed -= done * h->duration;
    if (h->elapsed < 0) h->elapsed = 0;
    if (h->loopType == LoopType::Incremental)
      for (int i = 0; i < h->components; ++i) {
        const float d = h->to[i] - h->from[i];
        h->from[i] += d * static_cast<float>(k);
        h->to[i] += d * static_cast<float>(k);
      }
  }
  float t = static_cast<float>(h->elapsed / h->duration);
  if (h->loopType == LoopType::Yoyo && (h->loop & 1)) t = 1 - t;
  WriteValue(*h, *At(handle).cold, t);
}

void TweenManager::Advance(float gameDelta, float realDelta) {
  ++busy_;
  // Only the tweens alive when the pass began; new ones wait in the pending list.
  const size_t n = hot_.size();
  for (size_t i = 0; i < n; ++i) {
    Hot& h = hot_[i];
    if (h.flags & kDead) continue;
    if (!h.token->object) {  // the target has gone: the tween goes with it, silently
      h.flags |= kDead;
      anyDead_ = true;
      continue;
    }
    StepOne(h.handle, (h.flags & kUnscaled) ? realDelta : gameDelta);
  }
  EndBusy();
}

void TweenManager::EndBusy() {
  if (--busy_ > 0) return;
  if (anyDead_) Compact();
  if (!pendingHot_.empty()) {
    for (size_t i = 0; i < pendingHot_.size(); ++i) {
      HandleSlot& s = handles_[pendingHot_[i].handle];
      s.pending = false;
      s.index = static_cast<uint32_t>(hot_.size());
      hot_.push_back(std::move(pendingHot_[i]));
      cold_.push_back(std::move(pendingCold_[i]));
    }
    pendingHot_.clear();
    pendingCold_.clear();
  }
}

void TweenManager::Compact() {
  anyDead_ = false;
  // Stable, so tweens keep advancing (and finishing) in the order they were started.
  size_t w = 0;
  for (size_t r = 0; r < hot_.size(); ++r) {
    if (hot_[r].flags & kDead) {
      HandleSlot& s = handles_[hot_[r].handle];
      s.serial = 0;
      freeHandles_.push_back(hot_[r].handle);
      continue;
    }
    if (w != r) {
      hot_[w] = hot_[r];
      cold_[w] = std::move(cold_[r]);
      handles_[hot_[w].handle].index = static_cast<uint32_t>(w);
    }
    ++w;
  }
  hot_.resize(w);
  cold_.resize(w);
  // Tweens killed before they joined the pass.
  w = 0;
  for (size_t r = 0; r < pendingHot_.size(); ++r) {
    if (pendingHot_[r].flags & kDead) {
      handles_[pendingHot_[r].handle].serial = 0;
      freeHandles_.push_back(pendingHot_[r].handle);
      continue;
    }
    if (w != r) {
      pendingHot_[w] = pendingHot_[r];
      pendingCold_[w] = std::move(pendingCold_[r]);
      handles_[pendingHot_[w].handle].index = static_cast<uint32_t>(w);
    }
    ++w;
  }
  pendingHot_.resize(w);
  pendingCold_.resize(w);
}

void TweenManager::KillTweensOf(const Object* target, bool complete) {
  std::vector<Tween> victims;
  auto collect = [&](std::vector<Hot>& hots, std::vector<Cold>& colds) {
    for (size_t i = 0; i < hots.size(); ++i)
      if (!(hots[i].flags & kDead) && colds[i].target.get() == target) {
        Tween t;
        t.slot_ = hots[i].handle;
        t.serial_ = handles_[t.slot_].serial;
        victims.push_back(t);
      }
  };
  collect(hot_, cold_);
  collect(pendingHot_, pendingCold_);
  for (Tween& t : victims) t.Kill(complete);
}

void TweenManager::KillAll() {
  for (Hot& h : hot_) h.flags |= kDead;
  for (Hot& h : pendingHot_) h.flags |= kDead;
  anyDead_ = true;
  if (busy_ == 0) Compact();
}

namespace tweens {

Tween Field(Object* target, float* field, float end, float duration) {
  TweenManager::Spec s;
  s.target = target;
  s.field = field;
  s.end[0] = end;
  s.duration = duration;
  auto* m = TweenManager::Current();
  return m ? m->Start(std::move(s)) : Tween();
}

Tween Call(Object* target, float delay, std::function<void()> fn) {
  TweenManager::Spec s;
  s.target = target;
  s.kind = TweenManager::Kind::Call;
  auto* m = TweenManager::Current();
  if (!m) return {};
  Tween t = m->Start(std::move(s));
  return t.SetDelay(delay).OnComplete(std::move(fn));
}

}  // namespace tweens

}  // namespace engine
