#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Subscription.h"
#include "engine/reflect/Type.h"
#include "engine/scene/Coroutine.h"

namespace engine {

class GameObject;
class Transform;

/// Behaviour attached to a GameObject. Hooks, in order: OnCreate when the object is first active
/// in the hierarchy, OnEnable right after and on every later enabling, OnStart once at the next
/// frame, then OnFixedUpdate / OnUpdate / OnLateUpdate each frame, OnDisable when disabled,
/// deactivated or before destruction, OnDestroy last.
class Component : public Object {
 public:
  ~Component() override;
  static TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  const std::string& tag() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  /// Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Lookups on the owning object, forwarded for brevity.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Runs the routine at once up to its first wait. Refused (logged) on an inactive object.
  CoroutineHandle StartCoroutine(Coroutine routine);
  void StopCoroutine(const CoroutineHandle& handle);
  void StopAllCoroutines();

  /// Calls the operation `method` (by its described name) after `delay` seconds of game time.
  void Invoke(std::string_view method, float delay);
  /// Calls it after `delay`, then every `rate` seconds.
  void InvokeRepeating(std::string_view method, float delay, float rate);
  /// Typed form: calls `fn` after `delay` seconds of game time.
  void Invoke(std::function<void()> fn, float delay);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  /// Subscribes `method` of this component to `event` until the component is next disabled or
  /// destroyed (so subscribe in OnEnable); a raise never reaches a destroyed component. `holder`
  /// is the object whose member `event` is, when it is not a static one.
  template <class C, class... Args>
  void Subscribe(Event<Args...>& event, void (C::*method)(Args...), const Object* holder = nullptr) {
    C* self = static_cast<C*>(this);
    Subscribe(event, [self, method](Args... args) { (self->*method)(args...); }, holder);
  }
  template <class... Args>
  void Subscribe(Event<Args...>& event, std::type_identity_t<std::function<void(Args...)>> fn,
                 const Object* holder = nullptr) {
    const auto id = event.AddOwned(std::move(fn), *this);
    Subscriptions().emplace_back(event, id, holder);
  }
  /// Ends every subscription made through Subscribe (the engine does it on disabling).
  void EndSubscriptions();

  /// Calls operation `name` on every component of this object and its ancestors that has it.
  void SendMessageUpwards(std::string_view name, const OpArg& arg = {}) const;

  // Hooks.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// A trigger collider of `other` began to overlap one of this object's.
  virtual void OnTriggerEnter(GameObject* /*other*/) {}
  /// The size of this object's rect changed.
  virtual void OnRectTransformDimensionsChange() {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Runtime;
  // The flags first: they fill the padding at the end of Object.
  bool enabled_ = true;
  bool created_ = false;     // OnCreate has run
  bool live_ = false;        // OnEnable has run and OnDisable not since
  bool startQueued_ = false;
  bool started_ = false;
  bool isTransform_ = false;
  // The runtime keeps a record for it (update list slots, timers, routines, subscriptions):
  // most components of a crowd need none, so they do not carry those fields.
  bool hasRecord_ = false;
  GameObject* owner_ = nullptr;
  // The runtime's record of it, made on first use.
  std::vector<Subscription>& Subscriptions();
};

// A crowd holds hundreds of thousands of components: the flags fill Object's padding, and what
// only some components need lives in the runtime's records.
static_assert(sizeof(void*) != 8 || sizeof(Component) == 40, "a component's base grew");

}  // namespace engine
