#pragma once
// Tweens: a value of a target object driven from where it stands when the tween starts to an end
// value over a duration, eased, optionally delayed and looped, on game or unscaled time.
//
//   engine::tweens::Alpha(group, 1, 0.25f).SetUnscaled().OnComplete([] { ... });
//
// A tween is bound to its target and dies with it, without calling its steps. Tweens advance in
// frame step 5; their steps may start and kill tweens (new ones advance from the next frame).
#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Color.h"
#include "engine/base/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

/// What a loop does at its end: start over, play backwards, or start over from where it ended.
enum class LoopType : int32_t { Restart, Yoyo, Incremental };

/// How a rotation reaches its angle: the short way round, the given angle as is (beyond 360
/// degrees), or the given angle added to where it starts.
enum class RotateMode : int32_t { Shortest, Beyond360, Relative };

template <>
struct EnumNames<LoopType> {
  static constexpr const char* const list[] = {"Restart", "Yoyo", "Incremental", nullptr};
  static constexpr const char* const* names = list;
};

/// Handle of a tween. Copies name the same tween. Once the tween has completed, was killed or
/// lost its target, the handle reads as not playing and ignores every call.
class Tween {
 public:
  Tween() = default;

  /// Seconds before it starts; only before it has started.
  Tween& SetDelay(float seconds);
  /// The default is Ease::OutQuad.
  Tween& SetEase(Ease ease);
  /// Number of plays (-1: endless); the default is one.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Advance on real time, untouched by Time::timeScale; the default is game time.
  Tween& SetUnscaled(bool unscaled = true);
  /// Runs once when it really starts (after the delay), after it has read its start value.
  Tween& OnStart(std::function<void()> step);
  /// Runs once when the last loop ends (or on Kill(true)).
  Tween& OnComplete(std::function<void()> step);

  /// Stops it. With `complete` it first jumps to its end (the end of the current loop when
  /// endless) and runs its start step (if it had not started) and its completion step.
  void Kill(bool complete = false);
  /// Running or waiting for its delay, and its target alive.
  bool IsPlaying() const;
  explicit operator bool() const { return IsPlaying(); }
  bool operator==(const Tween& o) const { return slot_ == o.slot_ && serial_ == o.serial_; }

 private:
  friend class TweenManager;
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

/// The tweens of one runtime. Storage is pooled: once the pool has grown to the number of
/// tweens alive at once, starting, advancing and ending tweens allocates nothing (callbacks
/// that fit std::function's small buffer included).
class TweenManager {
 public:
  /// The current runtime's manager (made on first use); null when there is no runtime.
  static TweenManager* Current();

  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// One frame: `gameDelta` for game-time tweens, `realDelta` for unscaled ones.
  void Advance(float gameDelta, float realDelta);
  /// Tweens alive (playing or waiting for their delay).
  int activeCount() const;
  /// Kills every tween bound to `target`.
  void KillTweensOf(const Object* target, bool complete = false);
  void KillAll();

  // How a tween reads and writes its value; used by the builders in engine::tweens.
  enum class Kind : uint8_t { Field, RotateZ, Callable, Call };
  using Read = std::function<void(float* out)>;
  using Write = std::function<void(const float* value)>;
  struct Setup {
    Object* target = nullptr;
    Kind kind = Kind::Field;
    void* field = nullptr;  // float[components] for Field, Transform* for RotateZ
    int components = 1;
    float end[4] = {0, 0, 0, 0};
    float duration = 0;
    RotateMode rotate = RotateMode::Shortest;
    Read read;
    Write write;
  };
  Tween Start(Setup setup);

 private:
  friend class Tween;
  enum Flags : uint8_t { kStarted = 1, kUnscaled = 2, kDead = 4 };
  // Touched every frame: one cache line, walked in order.
  struct Hot {
    LifeToken* token = nullptr;
    void* field = nullptr;  // float[components] for Field, Transform* for RotateZ
    double elapsed = 0;     // below 0 while waiting for the delay
    float duration = 0;
    float invDuration = 0;
    int32_t loops = 1;
    int32_t loop = 0;  // loops finished
    Kind kind = Kind::Field;
    uint8_t ease = static_cast<uint8_t>(Ease::OutQuad);
    uint8_t loopType = static_cast<uint8_t>(LoopType::Restart);
    uint8_t rotate = static_cast<uint8_t>(RotateMode::Shortest);
    uint8_t flags = 0;
    uint8_t components = 1;
    float from[2] = {0, 0};  // the first two components; the others live in Cold
    float to[2] = {0, 0};
  };
  struct Cold {
    Ref<Object> target;  // keeps the liveness token alive
    uint32_t handle = 0;
    float from[2] = {0, 0};  // components 3 and 4
    float to[2] = {0, 0};
    Read read;
    Write write;
    std::function<void()> onStart, onComplete;
  };
  struct HandleSlot {
    uint64_t serial = 0;  // 0: free
    uint32_t index = 0;
    bool pending = false;
  };
  struct Entry {
    Hot* hot;
    Cold* cold;
  };

  Entry Find(const Tween& t);
  Entry At(uint32_t handle);
  void StepSlow(size_t index);
  void Begin(uint32_t handle);
  void Finish(uint32_t handle, bool toLastLoop);
  static void WriteValue(Hot& h, Cold& c, float t);
  static void Shift(Hot& h, Cold& c, int loops);
  void EndBusy();
  void Compact();

  std::vector<Hot> hot_;
  std::vector<Cold> cold_;
  // Tweens started while the manager is busy (advancing, completing) join after it.
  std::vector<Hot> pendingHot_;
  std::vector<Cold> pendingCold_;
  std::vector<HandleSlot> handles_;
  std::vector<uint32_t> freeHandles_;
  int busy_ = 0;
  // Object::destructionCount() when every tween's target was last known alive (none yet).
  uint64_t checkedAt_ = ~uint64_t{0};
  bool anyDead_ = false;
  int stage_ = 0;
};

namespace tweens {

namespace detail {
/// The common part of the getter-and-setter builders: `n` floats read and written through callables.
inline Tween Callable(Object* target, int n, std::array<float, 4> end, float duration, TweenManager::Read read,
                      TweenManager::Write write) {
  TweenManager::Setup s;
  s.target = target;
  s.kind = TweenManager::Kind::Callable;
  s.components = n;
  for (int i = 0; i < 4; ++i) s.end[i] = end[static_cast<size_t>(i)];
  s.duration = duration;
  s.read = std::move(read);
  s.write = std::move(write);
  auto* m = TweenManager::Current();
  return m ? m->Start(std::move(s)) : Tween();
}
}  // namespace detail

/// A float through getter and setter, bound to `target`.
template <class Get, class Set>
Tween Float(Object* target, Get get, Set set, float end, float duration) {
  return detail::Callable(
      target, 1, {end, 0, 0, 0}, duration, [get = std::move(get)](float* out) mutable { out[0] = get(); },
      [set = std::move(set)](const float* v) mutable { set(v[0]); });
}

/// A 2-vector through getter and setter.
template <class Get, class Set>
Tween Vector2(Object* target, Get get, Set set, glm::vec2 end, float duration) {
  return detail::Callable(
      target, 2, {end.x, end.y, 0, 0}, duration,
      [get = std::move(get)](float* out) mutable {
        const glm::vec2 v = get();
        out[0] = v.x, out[1] = v.y;
      },
      [set = std::move(set)](const float* v) mutable { set(glm::vec2(v[0], v[1])); });
}

/// A 3-vector through getter and setter.
template <class Get, class Set>
Tween Vector3(Object* target, Get get, Set set, glm::vec3 end, float duration) {
  return detail::Callable(
      target, 3, {end.x, end.y, end.z, 0}, duration,
      [get = std::move(get)](float* out) mutable {
        const glm::vec3 v = get();
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
      },
      [set = std::move(set)](const float* v) mutable { set(glm::vec3(v[0], v[1], v[2])); });
}

/// A colour through getter and setter (all four channels).
template <class Get, class Set>
Tween Colour(Object* target, Get get, Set set, Color end, float duration) {
  return detail::Callable(
      target, 4, {end.r, end.g, end.b, end.a}, duration,
      [get = std::move(get)](float* out) mutable {
        const Color c = get();
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      },
      [set = std::move(set)](const float* v) mutable { set(Color{v[0], v[1], v[2], v[3]}); });
}

/// A float member of `target` written directly (the fastest kind); `field` must live in `target`.
Tween Field(Object* target, float* field, float end, float duration);
/// `fn` after `delay` seconds, unless `target` has gone by then.
Tween Call(Object* target, float delay, std::function<void()> fn);

}  // namespace tweens

}  // namespace engine
