#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace engine {

/// Shared liveness token: outlives its object so that handles can tell it is gone. Counted in
/// place, so that an object holds it by one pointer.
struct LifeToken {
  class Object* object = nullptr;
  std::atomic<uint32_t> holders{1};

  // From a pool: a crowd's bots each have one, and the heap would add half again to each.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
};

/// A counted hold on a LifeToken (the object's own hold is one of them).
class LifeTokenPtr {
 public:
  LifeTokenPtr() = default;
  LifeTokenPtr(std::nullptr_t) {}
  /// Adopts a hold already counted.
  explicit LifeTokenPtr(LifeToken* adopted) : p_(adopted) {}
  LifeTokenPtr(const LifeTokenPtr& o) : p_(o.p_) {
    if (p_) p_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  LifeTokenPtr(LifeTokenPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  LifeTokenPtr& operator=(LifeTokenPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~LifeTokenPtr() { reset(); }
  void reset() {
    if (p_ && p_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
    p_ = nullptr;
  }
  LifeToken* get() const { return p_; }
  LifeToken* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  LifeToken* p_ = nullptr;
};

/// Base of everything that lives in a scene: a unique id and liveness.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique per process, never reused.
  uint64_t instanceId() const { return id_; }
  /// True once destruction has been asked for (it happens at the end of the frame).
  bool IsDestroyRequested() const { return destroyRequested_; }
  const LifeTokenPtr& lifeToken() const {
    if (!token_) MakeToken();
    return token_;
  }
  /// Objects destroyed so far in this process. While it stays the same, every object seen alive
  /// is still there, so a holder of many tokens can skip reading them.
  static uint64_t destructionCount() { return destructions_.load(std::memory_order_relaxed); }

 private:
  uint64_t id_;
  // Made when first asked for: most objects of a crowd are never held by a handle.
  mutable LifeTokenPtr token_;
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
  const LifeTokenPtr& token() const { return token_; }

 private:
  LifeTokenPtr token_;
};

/// Liveness test that accepts null: the engine's "is it still there" question.
inline bool IsAlive(const Object* o) { return o != nullptr; }
template <class T>
bool IsAlive(const Ref<T>& r) { return static_cast<bool>(r); }

}  // namespace engine
