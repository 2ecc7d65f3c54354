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
    if (auto e = m->Find(*this); e.hot) e.hot->ease = static_cast<uint8_t>(ease);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* m = TweenManager::Current())
    if (auto e = m->Find(*this); e.hot) {
      e.hot->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
      e.hot->loopType = static_cast<uint8_t>(type);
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

namespace {

// The common curves inline; the rest through the table.
inline float Ease01(uint8_t ease, float t) {
  switch (static_cast<Ease>(ease)) {
    case Ease::Linear: return t < 0 ? 0 : (t > 1 ? 1 : t);
    case Ease::OutQuad: return t <= 0 ? 0 : (t >= 1 ? 1 : t * (2 - t));
    case Ease::InQuad: return t <= 0 ? 0 : (t >= 1 ? 1 : t * t);
    default: return Evaluate(static_cast<Ease>(ease), t);
  }
}

inline bool Backwards(uint8_t loopType, int32_t loop) {
  return loopType == static_cast<uint8_t>(LoopType::Yoyo) && (loop & 1);
}

}  // namespace

TweenManager* TweenManager::Current() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  return &rt->Facility<TweenManager>();
}

TweenManager::TweenManager() {
  static_assert(sizeof(Hot) == 64, "one cache line per running tween");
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

Tween TweenManager::Start(Setup setup) {
  if (!setup.target) {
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
  h.token = setup.target->lifeToken().get();
  h.field = setup.field;
  h.duration = setup.duration > 0 ? setup.duration : 0;
  h.invDuration = h.duration > 0 ? 1 / h.duration : 0;
  h.kind = setup.kind;
  h.components = static_cast<uint8_t>(setup.components);
  h.rotate = static_cast<uint8_t>(setup.rotate);
  Cold& c = colds.emplace_back();
  c.target = setup.target;
  c.handle = handle;
  for (int i = 0; i < 4; ++i) (i < 2 ? h.to[i] : c.to[i - 2]) = setup.end[i];
  c.read = std::move(setup.read);
  c.write = std::move(setup.write);

  Tween t;
  t.slot_ = handle;
  t.serial_ = slot.serial;
  return t;
}

void TweenManager::Begin(uint32_t handle) {
  Entry e = At(handle);
  Hot& h = *e.hot;
  Cold& c = *e.cold;
  h.flags |= kStarted;
  if (h.elapsed < 0) h.elapsed = 0;
  switch (h.kind) {
    case Kind::Field: {
      const float* f = static_cast<const float*>(h.field);
      for (int i = 0; i < h.components; ++i) (i < 2 ? h.from[i] : c.from[i - 2]) = f[i];
      break;
    }
    case Kind::RotateZ: {
      // The angle in from/to[0]; the x and y angles it keeps in from/to[1] and the cold pair.
      const auto* t = static_cast<const Transform*>(h.field);
      const glm::vec3 euler = t->localEulerAngles();
      h.from[0] = ZAngle(*t);
      h.from[1] = h.to[1] = euler.x;
      c.from[0] = c.to[0] = euler.y;
      if (h.rotate == static_cast<uint8_t>(RotateMode::Relative)) {
        h.to[0] += h.from[0];
      } else if (h.rotate == static_cast<uint8_t>(RotateMode::Shortest)) {
        float d = std::fmod(h.to[0] - h.from[0], 360.f);
        if (d > 180.f) d -= 360.f;
        if (d < -180.f) d += 360.f;
        h.to[0] = h.from[0] + d;
      }
      break;
    }
    case Kind::Callable:
      if (c.read) {
        float v[4] = {0, 0, 0, 0};
        c.read(v);
        for (int i = 0; i < h.components; ++i) (i < 2 ? h.from[i] : c.from[i - 2]) = v[i];
      }
      break;
    case Kind::Call: break;
  }
  if (c.onStart) {
    // Moved out first: the step may start tweens, which must not move it while it runs.
    auto step = std::move(c.onStart);
    c.onStart = nullptr;
    step();
  }
}

void TweenManager::WriteValue(Hot& h, Cold& c, float t) {
  if (h.kind == Kind::Call) return;
  const float e = Ease01(h.ease, t);
  float v[4];
  const int n = h.kind == Kind::RotateZ ? 1 : h.components;
  for (int i = 0; i < n; ++i) {
    const float from = i < 2 ? h.from[i] : c.from[i - 2];
    const float to = i < 2 ? h.to[i] : c.to[i - 2];
    // Exactly the end value at the end, whatever the rounding of the lerp.
    v[i] = e == 1.f ? to : from + (to - from) * e;
  }
  switch (h.kind) {
    case Kind::Field: {
      float* f = static_cast<float*>(h.field);
      for (int i = 0; i < n; ++i) f[i] = v[i];
      break;
    }
    case Kind::RotateZ:
      static_cast<Transform*>(h.field)->localRotation = glm::quat(glm::radians(glm::vec3(h.from[1], c.from[0], v[0])));
      break;
    case Kind::Callable:
      if (c.write) c.write(v);
      break;
    case Kind::Call: break;
  }
}

void TweenManager::Shift(Hot& h, Cold& c, int loops) {
  const int n = h.kind == Kind::RotateZ ? 1 : h.components;
  const float k = static_cast<float>(loops);
  for (int i = 0; i < n; ++i) {
    float& from = i < 2 ? h.from[i] : c.from[i - 2];
    float& to = i < 2 ? h.to[i] : c.to[i - 2];
    const float d = to - from;
    from += d * k;
    to += d * k;
  }
}

void TweenManager::Finish(uint32_t handle, bool toLastLoop) {
  Entry e = At(handle);
  Hot& h = *e.hot;
  // Jump to the end of the last loop (or, when endless, of the current one).
  if (toLastLoop && h.loops > 0 && h.loop < h.loops - 1) {
    const int skip = h.loops - 1 - h.loop;
    if (h.loopType == static_cast<uint8_t>(LoopType::Incremental)) Shift(h, *e.cold, skip);
    h.loop += skip;
  }
  WriteValue(h, *e.cold, Backwards(h.loopType, h.loop) ? 0.f : 1.f);
  h.loop = h.loops > 0 ? h.loops : h.loop + 1;
  h.flags |= kDead;
  anyDead_ = true;
  if (e.cold->onComplete) {
    auto step = std::move(e.cold->onComplete);
    e.cold->onComplete = nullptr;
    step();
  }
}

// Starting, loop ends, completion and the other kinds; `elapsed` already holds this frame's
// time. During a pass hot_ neither grows nor moves, so `h` stays valid across the steps it runs.
void TweenManager::StepSlow(size_t index) {
  Hot& h = hot_[index];
  // The cold record lies apart from the hot one: its handle is read only where a tween starts or
  // finishes, so a loop wrap of a plain field never waits on that line.
  if (!(h.flags & kStarted)) {
    if (h.elapsed < -kTimeEpsilon) return;
    const double carried = h.elapsed > 0 ? h.elapsed : 0;
    Begin(cold_[index].handle);
    if (h.flags & kDead) return;  // killed by its own start step
    h.elapsed = carried;
  }
  if (h.duration <= 0) return Finish(cold_[index].handle, true);
  if (h.elapsed + kTimeEpsilon >= h.duration) {
    const double done = std::floor((h.elapsed + kTimeEpsilon) / h.duration);
    if (h.loops > 0 && h.loop + done >= h.loops) return Finish(cold_[index].handle, true);
    const int k = static_cast<int>(done);
    h.loop += k;
    h.elapsed -= done * h.duration;
    if (h.elapsed < 0) h.elapsed = 0;
    if (h.loopType == static_cast<uint8_t>(LoopType::Incremental)) Shift(h, cold_[index], k);
  }
  const float t = static_cast<float>(h.elapsed) * h.invDuration;
  WriteValue(h, cold_[index], Backwards(h.loopType, h.loop) ? 1 - t : t);
}

void TweenManager::Advance(float gameDelta, float realDelta) {
  ++busy_;
  // Only the tweens alive when the pass began; new ones wait in the pending list.
  const size_t n = hot_.size();
  Hot* hot = hot_.data();
  // Every target was alive when its tween started or was last looked at; while nothing has been
  // destroyed since, the tokens need no reading. A step run below may destroy something.
  const uint64_t destroyed = Object::destructionCount();
  bool trusted = destroyed == checkedAt_;
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    // Targets are scattered over the heap: ask for them early enough to hide a miss (about 100 ns
    // at a few ns per tween).
    if (i + kAhead < n) {
      if (!trusted) __builtin_prefetch(hot[i + kAhead].token);
      __builtin_prefetch(hot[i + kAhead].field, 1);
    }
    Hot& h = hot[i];
    if (h.flags & kDead) continue;
    if (!trusted && !h.token->object) {  // the target has gone: the tween goes with it, silently
      h.flags |= kDead;
      anyDead_ = true;
      continue;
    }
    h.elapsed += (h.flags & kUnscaled) ? realDelta : gameDelta;
    // The common case inline: a field of one or two floats, running, inside a loop.
    if ((h.flags & kStarted) && h.kind == Kind::Field && h.components <= 2 && h.elapsed + kTimeEpsilon < h.duration) {
      const float t = static_cast<float>(h.elapsed) * h.invDuration;
      const float e = Ease01(h.ease, Backwards(h.loopType, h.loop) ? 1 - t : t);
      float* f = static_cast<float*>(h.field);
      f[0] = h.from[0] + (h.to[0] - h.from[0]) * e;
      if (h.components == 2) f[1] = h.from[1] + (h.to[1] - h.from[1]) * e;
      continue;
    }
    StepSlow(i);
    if (trusted && Object::destructionCount() != destroyed) trusted = false;
  }
  // Checked (or known alive) throughout at one count: that count vouches for them next time.
  if (Object::destructionCount() == destroyed) checkedAt_ = destroyed;
  EndBusy();
}

void TweenManager::EndBusy() {
  if (--busy_ > 0) return;
  if (anyDead_) Compact();
  if (!pendingHot_.empty()) {
    for (size_t i = 0; i < pendingHot_.size(); ++i) {
      HandleSlot& s = handles_[pendingCold_[i].handle];
      s.pending = false;
      s.index = static_cast<uint32_t>(hot_.size());
      hot_.push_back(pendingHot_[i]);
      cold_.push_back(std::move(pendingCold_[i]));
    }
    pendingHot_.clear();
    pendingCold_.clear();
  }
}

void TweenManager::Compact() {
  anyDead_ = false;
  // Stable, so tweens keep advancing (and finishing) in the order they were started.
  auto sweep = [this](std::vector<Hot>& hots, std::vector<Cold>& colds) {
    size_t w = 0;
    for (size_t r = 0; r < hots.size(); ++r) {
      if (hots[r].flags & kDead) {
        handles_[colds[r].handle].serial = 0;
        freeHandles_.push_back(colds[r].handle);
        continue;
      }
      if (w != r) {
        hots[w] = hots[r];
        colds[w] = std::move(colds[r]);
        handles_[colds[w].handle].index = static_cast<uint32_t>(w);
      }
      ++w;
    }
    hots.resize(w);
    colds.resize(w);
  };
  sweep(hot_, cold_);
  sweep(pendingHot_, pendingCold_);  // killed before they joined a pass
}

void TweenManager::KillTweensOf(const Object* target, bool complete) {
  std::vector<Tween> victims;
  auto collect = [&](std::vector<Hot>& hots, std::vector<Cold>& colds) {
    for (size_t i = 0; i < hots.size(); ++i)
      if (!(hots[i].flags & kDead) && colds[i].target.get() == target) {
        Tween t;
        t.slot_ = colds[i].handle;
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
  TweenManager::Setup s;
  s.target = target;
  s.field = field;
  s.end[0] = end;
  s.duration = duration;
  auto* m = TweenManager::Current();
  return m ? m->Start(std::move(s)) : Tween();
}

Tween Call(Object* target, float delay, std::function<void()> fn) {
  TweenManager::Setup s;
  s.target = target;
  s.kind = TweenManager::Kind::Call;
  auto* m = TweenManager::Current();
  if (!m) return {};
  Tween t = m->Start(std::move(s));
  return t.SetDelay(delay).OnComplete(std::move(fn));
}

}  // namespace tweens

}  // namespace engine
