#pragma once
// Scoped timers on what can make one frame long: a scene load, a save, a template copied, a
// screen opened. Two clock reads a scope, so they stay on in the shipped game; a front end or a
// benchmark reads a frame's totals after the frame and clears them.
//
//   { engine::CostScope cost(engine::Cost::Save); saver.Save(record); }
//   auto& costs = engine::FrameCosts::Current(); ... costs.Clear();
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace engine {

/// Save counts the save file read as well as written.
enum class Cost : uint8_t { SceneLoad, Save, Instantiate, ScreenOpen, Count };

inline const char* CostName(Cost c) {
  switch (c) {
    case Cost::SceneLoad: return "scene load";
    case Cost::Save: return "save";
    case Cost::Instantiate: return "template instantiation";
    case Cost::ScreenOpen: return "screen open";
    default: return "?";
  }
}

struct FrameCosts {
  static constexpr size_t kKinds = static_cast<size_t>(Cost::Count);
  /// Nanoseconds in each kind since the last Clear; a scope counts without the scopes inside it,
  /// so a scene load holds only what its own templates do not.
  std::array<int64_t, kKinds> ns{};
  std::array<int32_t, kKinds> count{};

  static FrameCosts& Current() {
    thread_local FrameCosts costs;
    return costs;
  }
  void Clear() {
    ns.fill(0);
    count.fill(0);
  }
};

class CostScope {
 public:
  explicit CostScope(Cost kind) : kind_(kind), outer_(Top()), start_(Now()) { Top() = this; }
  ~CostScope() {
    const int64_t elapsed = Now() - start_;
    FrameCosts& costs = FrameCosts::Current();
    costs.ns[static_cast<size_t>(kind_)] += elapsed - inner_;
    ++costs.count[static_cast<size_t>(kind_)];
    if (outer_) outer_->inner_ += elapsed;
    Top() = outer_;
  }
  CostScope(const CostScope&) = delete;
  CostScope& operator=(const CostScope&) = delete;

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  static CostScope*& Top() {
    thread_local CostScope* top = nullptr;
    return top;
  }
  Cost kind_;
  CostScope* outer_;
  int64_t start_;
  int64_t inner_ = 0;
};

}  // namespace engine
