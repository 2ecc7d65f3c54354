#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "engine/base/Event.h"

namespace engine {

/// One handler on one event, removed when the subscription ends or goes. Components keep theirs
/// through Component::Subscribe, which ends them when the component is disabled or destroyed.
class Subscription {
 public:
  Subscription() = default;
  /// `holder` is the object whose member `event` is (null for a static event): a holder that has
  /// gone took its event with it, so there is nothing left to remove.
  template <class... Args>
  Subscription(Event<Args...>& event, typename Event<Args...>::HandlerId id, const Object* holder = nullptr)
      : end_([&event, id] { event.Remove(id); }), holder_(holder ? holder->lifeToken() : nullptr) {}
  ~Subscription() { End(); }
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      End();
      end_ = std::exchange(other.end_, nullptr);
      holder_ = std::move(other.holder_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  bool active() const { return static_cast<bool>(end_); }
  void End() {
    auto end = std::exchange(end_, nullptr);
    if (end && (!holder_ || holder_->object)) end();
    holder_.reset();
  }

 private:
  std::function<void()> end_;
  LifeTokenPtr holder_;
};

}  // namespace engine
