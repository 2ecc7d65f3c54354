#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

/// Multicast event: a plain list of handlers. Adding the same handler twice calls it twice; a
/// removal takes away one entry, the most recently added of that handler. Handlers are compared
/// by identity (instance + member function, or the id returned when adding a callable), and
/// removing one that is not there does nothing. A raise walks a snapshot, so handlers may add or
/// remove handlers (themselves included) without changing the raise in progress. A handler whose
/// owner is a scene object that has been destroyed is skipped, whether or not it was removed.
template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;
  using HandlerId = uint64_t;

  template <class C>
  void Add(C* obj, void (C::*method)(Args...)) {
    Insert(MakeKey(obj, method), [obj, method](Args... args) { (obj->*method)(args...); }, LifeOf(obj));
  }
  template <class C>
  void Remove(C* obj, void (C::*method)(Args...)) {
    Erase(MakeKey(obj, method));
  }
  /// Adds a callable; `owner` lets RemoveOwner drop all of one owner's handlers at once.
  HandlerId Add(Fn fn, const void* owner = nullptr) {
    Key key{owner, {}, ++nextId_};
    Insert(key, std::move(fn));
    return key.id;
  }
  /// Adds a callable that is skipped once `owner` has been destroyed.
  HandlerId AddOwned(Fn fn, const Object& owner) {
    Key key{&owner, {}, ++nextId_};
    Insert(key, std::move(fn), owner.lifeToken());
    return key.id;
  }
  void Remove(HandlerId id) {
    if (!handlers_) return;
    for (size_t i = 0; i < handlers_->size(); ++i)
      if ((*handlers_)[i].key.id == id) return EraseAt(i);
  }
  void RemoveOwner(const void* owner) {
    if (!handlers_) return;
    auto next = std::make_shared<List>();
    for (auto& h : *handlers_)
      if (h.key.owner != owner) next->push_back(h);
    handlers_ = next;
  }
  void Clear() { handlers_.reset(); }

  bool empty() const { return !handlers_ || handlers_->empty(); }
  size_t count() const { return handlers_ ? handlers_->size() : 0; }

  /// Calls every handler subscribed when the raise began, in subscription order.
  void Invoke(Args... args) const {
    if (!handlers_) return;
    std::shared_ptr<const List> snapshot = handlers_;
    for (const auto& h : *snapshot)
      if (!h.life || h.life->object) h.fn(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Key {
    const void* owner = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    HandlerId id = 0;  // non-zero for callables
    bool operator==(const Key& o) const {
      return owner == o.owner && id == o.id && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
  };
  struct Handler {
    Key key;
    Fn fn;
    LifeTokenPtr life;  // the owner's, when it is a scene object
  };
  using List = std::vector<Handler>;

  template <class C, class M>
  static Key MakeKey(C* obj, M method) {
    static_assert(sizeof(M) <= sizeof(Key::method));
    Key key;
    key.owner = obj;
    std::memcpy(key.method, &method, sizeof(M));
    return key;
  }
  // The last match: a removal takes the most recent of duplicate entries.
  long FindLast(const Key& key) const {
    if (!handlers_) return -1;
    for (size_t i = handlers_->size(); i-- > 0;)
      if ((*handlers_)[i].key == key) return static_cast<long>(i);
    return -1;
  }
  template <class C>
  static LifeTokenPtr LifeOf(C* obj) {
    if constexpr (std::is_base_of_v<Object, C>) return obj ? static_cast<const Object*>(obj)->lifeToken() : nullptr;
    else return nullptr;
  }
  // Copy on write: a raise in progress keeps its own snapshot alive.
  void Insert(const Key& key, Fn fn, LifeTokenPtr life = nullptr) {
    auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
    next->push_back(Handler{key, std::move(fn), std::move(life)});
    handlers_ = std::move(next);
  }
  void Erase(const Key& key) {
    long i = FindLast(key);
    if (i >= 0) EraseAt(static_cast<size_t>(i));
  }
  void EraseAt(size_t i) {
    auto next = std::make_shared<List>(*handlers_);
    next->erase(next->begin() + static_cast<long>(i));
    handlers_ = std::move(next);
  }

  std::shared_ptr<const List> handlers_;
  HandlerId nextId_ = 0;
};

}  // namespace engine
