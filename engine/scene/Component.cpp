/*
 * Gives components their enabled state, coroutines, timers and upward messages, mostly by passing
 * the call on to the current Runtime or the owner. enabled_ is the requested state, while live_
 * says whether the component is running now. The timer calls need a current Runtime; starting a
 * coroutine without one returns an empty handle.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

TypeInfo& Component::StaticType() {
  static TypeInfo& info = DefineType<Component, void>("engine.Component", [](TypeBuilder<Component>&) {});
  return info;
}

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::tag() const {
  // The tag is returned by reference, so a component without an owner needs a string that outlives
  // the call.
  static const std::string none;
  return owner_ ? owner_->tag() : none;
}

bool Component::isActiveAndEnabled() const { return live_; }

void Component::SetEnabled(bool value) {
  if (enabled_ == value || isTransform_) return;
  enabled_ = value;
  // Under an inactive object, or before creation, only enabled_ changes and no hook runs.
  if (!owner_ || !owner_->activeInHierarchy() || !created_) return;
  if (value && !live_) {
    // Set before the hook, so isActiveAndEnabled is already true inside OnEnable.
    live_ = true;
    OnEnable();
    Runtime::Current()->Enabled(this);
  } else if (!value && live_) {
    live_ = false;
    OnDisable();
    // Comes after OnDisable, so subscriptions made in that hook end too.
    EndSubscriptions();
  }
}

void Component::EndSubscriptions() {
  if (!hasRecord_) return;
  if (auto* rt = Runtime::Current()) {
    auto ending = rt->TakeSubscriptions(this);  // ending one may run code that subscribes anew
  }
}

std::vector<Subscription>& Component::Subscriptions() { return Runtime::Current()->SubscriptionsOf(this); }

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
  auto* rt = Runtime::Current();
  if (!rt || !routine.valid()) return {};
  return CoroutineHandle(rt->Start(this, std::move(routine)));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
  // A handle without a record, or one for another component's coroutine, is ignored.
  if (auto r = handle.record(); r && r->owner == this) Runtime::Current()->Stop(*r);
}

void Component::StopAllCoroutines() {
  if (auto* rt = Runtime::Current()) rt->StopCoroutinesOf(this);
}

void Component::Invoke(std::string_view method, float delay) {
  Runtime::Current()->AddTimer({this, std::string(method), nullptr, Runtime::Current()->gameTime() + delay, -1});
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  // A negative rate becomes 0, because Invoke passes -1 in this place for a single call. At game
  // time 10, a delay of 2 makes the first call due at 12.
  Runtime::Current()->AddTimer({this, std::string(method), nullptr, Runtime::Current()->gameTime() + delay, rate < 0 ? 0 : rate});
}

void Component::Invoke(std::function<void()> fn, float delay) {
  Runtime::Current()->AddTimer({this, std::string(), std::move(fn), Runtime::Current()->gameTime() + delay, -1});
}

void Component::CancelInvoke() { Runtime::Current()->CancelTimers(this, {}, true); }

void Component::CancelInvoke(std::string_view method) { Runtime::Current()->CancelTimers(this, method, false); }

bool Component::IsInvoking(std::string_view method) const { return Runtime::Current()->HasTimer(this, method); }

void Component::SendMessageUpwards(std::string_view name, const OpArg& arg) const {
  if (owner_) owner_->SendMessageUpwards(name, arg);
}

}  // namespace engine
