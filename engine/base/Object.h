#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/SharedName.h"

namespace engine {

/// Shared liveness token: outlives its object so that handles can tell it is gone.
struct LifeToken {
  class Object* object = nullptr;
};

/// Base of everything that lives in a scene: a name, a unique id and liveness.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_.str(); }
  void SetName(std::string_view name) { name_ = SharedName(name); }
  /// Unique per process, never reused.
  uint64_t instanceId() const { return id_; }
  /// True once destruction has been asked for (it happens at the end of the frame).
  bool IsDestroyRequested() const { return destroyRequested_; }
  const std::shared_ptr<LifeToken>& lifeToken() const {
    if (!token_) MakeToken();
    return token_;
  }
  /// Objects destroyed so far in this process. While it stays the same, every object seen alive
  /// is still there, so a holder of many tokens can skip reading them.
  static uint64_t destructionCount() { return destructions_.load(std::memory_order_relaxed); }

 private:
  SharedName name_;
  uint64_t id_;
  // Made when first asked for: most objects of a crowd are never held by a handle.
  mutable std::shared_ptr<LifeToken> token_;
  void MakeToken() const;
  static std::atomic<uint64_t> destructions_;

 protected:
  friend class Runtime;
  // Last, so that a subclass's small fields fill the padding after it.
  bool destroyRequested_ = false;
};

/// A weak handle that reads as empty once its object has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) {  // NOLINT: implicit by design, a pointer converts to a handle
    if (obj) token_ = static_cast<const Object*>(obj)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : token_(other.token()) {}

  T* get() const { return token_ && token_->object ? static_cast<T*>(token_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { token_.reset(); }
  const std::shared_ptr<LifeToken>& token() const { return token_; }

 private:
  std::shared_ptr<LifeToken> token_;
};

/// Liveness test that accepts null: the engine's "is it still there" question.
inline bool IsAlive(const Object* o) { return o != nullptr; }
template <class T>
bool IsAlive(const Ref<T>& r) { return static_cast<bool>(r); }

}  // namespace engine
