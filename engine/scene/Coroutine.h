#pragma once
// Routines that wait and resume on the main thread, written with co_await:
//
//   engine::Coroutine Fade() {
//     co_await engine::WaitForSeconds(1);
//     co_await engine::NextFrame{};
//   }
//   StartCoroutine(Fade());
//
// A routine belongs to the component that started it: deactivating its object or destroying the
// component stops it, and a stopped routine never resumes.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
struct CoroutineRecord;

enum class WaitKind { Running, NextFrame, GameTime, RealTime, EndOfFrame, Until, External, Done };

/// The scheduler's view of one started routine (the root of a chain of awaited routines).
struct CoroutineRecord : std::enable_shared_from_this<CoroutineRecord> {
  Component* owner = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // the innermost routine, the one to resume
  WaitKind wait = WaitKind::Running;
  double until = 0;  // wake time for GameTime / RealTime
  int frame = 0;     // frame in which it suspended: it never resumes in that same frame
  long pass = 0;     // end-of-frame pass in which it suspended
  std::function<bool()> predicate;
  bool stopped = false;
  bool running = false;
};

class Coroutine {
 public:
  struct promise_type {
    CoroutineRecord* record = nullptr;
    std::coroutine_handle<> continuation;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }
  /// Gives up ownership of the frame (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting another routine runs it in place; the caller resumes when it has finished.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
    auto& p = handle_.promise();
    p.record = caller.promise().record;
    p.continuation = caller;
    if (p.record) p.record->leaf = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

/// Identifies a started routine for StopCoroutine; reads as finished once it is gone.
class CoroutineHandle {
 public:
  CoroutineHandle() = default;
  explicit CoroutineHandle(std::weak_ptr<CoroutineRecord> r) : record_(std::move(r)) {}
  bool IsRunning() const {
    auto r = record_.lock();
    return r && !r->stopped && r->wait != WaitKind::Done;
  }
  std::shared_ptr<CoroutineRecord> record() const { return record_.lock(); }

 private:
  std::weak_ptr<CoroutineRecord> record_;
};

namespace detail {
void Suspend(CoroutineRecord* record, std::coroutine_handle<> h, WaitKind kind, double until = 0);
double GameNow();
double RealNow();
}  // namespace detail

template <WaitKind Kind>
struct SimpleWait {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Suspend(h.promise().record, h, Kind);
  }
  void await_resume() const noexcept {}
};

/// Resumes in the next frame (step 5).
struct NextFrame : SimpleWait<WaitKind::NextFrame> {};
/// Resumes after the frame has been drawn (step 8).
struct WaitForEndOfFrame : SimpleWait<WaitKind::EndOfFrame> {};

/// Waits on game time: follows timeScale, frozen at 0.
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Suspend(h.promise().record, h, WaitKind::GameTime, detail::GameNow() + seconds);
  }
  void await_resume() const noexcept {}
};

/// Waits on real time: ignores timeScale.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::Suspend(h.promise().record, h, WaitKind::RealTime, detail::RealNow() + seconds);
  }
  void await_resume() const noexcept {}
};

/// Resumes in the first frame (step 5) in which the predicate holds.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto* r = h.promise().record;
    detail::Suspend(r, h, WaitKind::Until);
    if (r) r->predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

/// Lets something outside the scheduler (an HTTP answer) resume a waiting routine on the main
/// thread. Waking a routine that has been stopped does nothing.
class CoroutineWaker {
 public:
  CoroutineWaker() = default;
  explicit CoroutineWaker(std::weak_ptr<CoroutineRecord> r) : record_(std::move(r)) {}
  void Wake() const;

 private:
  std::weak_ptr<CoroutineRecord> record_;
};

/// Suspends until `start(waker)`'s waker is woken. `start` runs inside the suspension.
struct WaitForWake {
  explicit WaitForWake(std::function<void(CoroutineWaker)> s) : start(std::move(s)) {}
  std::function<void(CoroutineWaker)> start;
  bool await_ready() const { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto* r = h.promise().record;
    detail::Suspend(r, h, WaitKind::External);
    start(MakeWaker(r));
  }
  void await_resume() const noexcept {}
  static CoroutineWaker MakeWaker(CoroutineRecord* r);
};

}  // namespace engine
