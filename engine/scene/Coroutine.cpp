/*
 * Links a routine's waits to the scheduler through a shared record. Each wait stores the frame to
 * resume and the condition for it, which the runtime's passes or a waker read later. When an
 * awaited routine ends, control goes straight to its caller unless the record was stopped.
 */
#include "engine/scene/Coroutine.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"

namespace engine {

std::coroutine_handle<> Coroutine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  // An uncaught error in an awaited routine has set stopped by now, so its caller is not resumed
  // and the whole chain ends.
  if (p.continuation && !(p.record && p.record->stopped)) {
    if (p.record) p.record->leaf = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

void Coroutine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("coroutine stopped by an error: ") + e.what());
  } catch (...) {
    Log::Error("coroutine stopped by an unknown error");
  }
  if (record) record->stopped = true;
}

namespace detail {
void Suspend(CoroutineRecord* record, std::coroutine_handle<> h, WaitKind kind, double until) {
  if (!record) return;
  record->leaf = h;
  record->wait = kind;
  record->until = until;
  record->frame = Time::frameCount;
  if (auto* rt = Runtime::Current()) record->pass = rt->endPass();
}
double GameNow() { return Runtime::Current() ? Runtime::Current()->gameTime() : 0; }
double RealNow() { return Runtime::Current() ? Runtime::Current()->realTime() : 0; }
}  // namespace detail

CoroutineWaker WaitForWake::MakeWaker(CoroutineRecord* r) {
  return r ? CoroutineWaker(r->weak_from_this()) : CoroutineWaker();
}

void CoroutineWaker::Wake() const {
  auto r = record_.lock();
  // The wait must already be External when the waker is handed out, or an immediate wake would be
  // dropped here.
  if (!r || r->stopped || r->wait != WaitKind::External) return;
  if (r->running) {
    // Woken before it finished suspending: resume in the next frame instead of re-entering.
    r->wait = WaitKind::NextFrame;
    return;
  }
  if (auto* rt = Runtime::Current()) rt->Resume(*r);
}

}  // namespace engine
