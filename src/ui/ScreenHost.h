#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

/// Opens screens from templates under a canvas, one of a kind at a time. A kind is the class of
/// the screen's controller; tracked kinds have a showing flag that Open raises and the screen's
/// "ScreenDismissed" lowers (the host's owner passes the message on to Dismissed).
///
///   host.Track<DailyRewardController>(isDailyRewardShowing);
///   if (auto s = host.Open<DailyRewardController>(settings.dailyRewardScreenPrefab); s.controller)
///     s.controller->Open(callback);
///   void ScreenDismissed(engine::Object* screen) { host.Dismissed(screen); }
class ScreenHost {
 public:
  template <class Controller>
  struct Opened {
    engine::GameObject* screen = nullptr;  // the copy, under the canvas
    Controller* controller = nullptr;      // its controller, found on the copy or below it
    explicit operator bool() const { return screen != nullptr; }
  };

  /// Where copies go: the central manager's UICanvas (none: roots of the current scene).
  void SetCanvas(engine::Transform* canvas) { canvas_ = canvas; }
  engine::Transform* canvas() const { return canvas_.get(); }

  /// Makes `flag` (which must outlive the host) the showing flag of `Controller` screens. On
  /// dismissal the kinds are tested in the order tracked and the first that matches is cleared.
  /// Untracked kinds are never refused.
  template <class Controller>
  void Track(bool& flag) {
    kinds_.push_back({typeid(Controller).name(), &flag, [](engine::Object* o) { return dynamic_cast<Controller*>(o) != nullptr; }});
  }
  /// Copies `screen` under the canvas and raises the kind's flag, unless the flag is up already
  /// (then nothing happens: the result is empty). A missing template is logged and leaves the
  /// flag up, so the kind is refused from then on.
  template <class Controller>
  Opened<Controller> Open(const std::shared_ptr<engine::Template>& screen) {
    engine::GameObject* copy = Copy(screen, FlagOf(typeid(Controller).name()));
    if (!copy) return {};
    auto* controller = copy->GetComponent<Controller>();
    if (!controller) controller = copy->GetComponentInChildren<Controller>(true);
    return {copy, controller};
  }

  /// Whether a screen of a tracked kind is up.
  template <class Controller>
  bool IsShowing() const {
    const bool* flag = const_cast<ScreenHost*>(this)->FlagOf(typeid(Controller).name());
    return flag && *flag;
  }

  /// The receiving end of "ScreenDismissed": clears the flag of the first tracked kind that
  /// `screen` is. True when a flag was cleared.
  bool Dismissed(engine::Object* screen);

 private:
  struct Kind {
    std::string key;  // the C++ type's name
    bool* flag;
    std::function<bool(engine::Object*)> is;
  };
  bool* FlagOf(std::string_view key);
  engine::GameObject* Copy(const std::shared_ptr<engine::Template>& screen, bool* flag);

  engine::Ref<engine::Transform> canvas_;
  std::vector<Kind> kinds_;
};

}  // namespace Kelvora::UI
