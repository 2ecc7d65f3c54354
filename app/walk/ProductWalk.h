#pragma once
// The whole product played the way a player would, from the first scene: the menu, the lists,
// every shipped level in order (one lost on purpose first), the end screens, the rewards, the shop,
// the settings, the promotion view and back to the menu, in whatever language the device has. It is a table of steps ("wait until X can be pressed,
// press it"; "play until the level is won"; ...), each with its own time limit; a step that runs
// out logs an error and ends the walk or moves on (or, for what may rightly not come, just moves on). Every press goes through
// engine::ui::PointerRoute, as a finger's does.
//
// walk::RunWalk (WalkRun.h) runs it in-process as `run` does. To drive it by hand: a Session on
// the first scene with an activity that plays rewarded videos (frontend::DesktopActivity),
// engine::ui::PointerRoute attached; per frame BeforeFrame(step) before Session::Step and
// AfterFrame() after it; every framework event to OnEvent (frontend::EventPrinter::onEvent);
// until done().
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/frontend/AutoPlayer.h"
#include "engine/base/Log.h"

namespace engine {
class GameObject;
}

namespace kelvora::app::walk {

struct WalkStep {
  enum class Kind {
    Click,  // press `target` once it can be pressed (and the pointer is not held by a video)
    Shows,  // wait until the button `target` (the one `which` accepts) can be pressed
    Win,    // steer the cannon until the level is won
    Lose,   // keep still until the level is lost
    Event,  // wait for the framework event `target`
    Pause,  // let `timeout` seconds pass (an animation, a spin)
  };
  Kind kind;
  std::string target;
  /// Game seconds the step may take.
  float timeout;
  /// What running out means.
  enum class Miss {
    Stop,     // an error; the walk ends (later steps would press into the wrong screen)
    MoveOn,   // an error; the walk goes on
    Allowed,  // not an error: what it waits for may rightly not come (an offer made once)
  };
  Miss miss = Miss::Stop;
  /// Click, Shows: of the buttons matching `target`, the one this accepts (none: the only one). Never
  /// a text in one language: the walk runs in any.
  std::function<bool(const engine::GameObject&)> which;
};

class ProductWalk {
 public:
  /// The product's walk (Steps()), or any other table.
  ProductWalk();
  explicit ProductWalk(std::vector<WalkStep> steps);
  ~ProductWalk();
  ProductWalk(const ProductWalk&) = delete;
  ProductWalk& operator=(const ProductWalk&) = delete;

  /// The steps of the shipped product's walk.
  static std::vector<WalkStep> Steps();

  /// Acts for the next frame, `dt` game seconds after the last one.
  void BeforeFrame(float dt);
  /// Notes the screens that opened during the frame.
  void AfterFrame();
  /// Told of each framework event by name.
  void OnEvent(const std::string& event);

  bool done() const { return next_ >= steps_.size(); }
  /// The step in progress (or the last), for messages.
  size_t stepIndex() const { return next_; }
  int levelsCompleted() const { return completed_; }
  int levelsFailed() const { return failed_; }
  /// Error lines logged while the walk was alive, its own timeouts among them.
  int errors() const { return errors_; }
  /// Every canvas key (or on-demand screen) opened, in order.
  const std::vector<std::string>& screens() const { return screens_; }
  /// The balance of each currency, by index.
  static std::vector<int> Balances();
  /// The ids of the shop items unlocked now, by category and item order.
  static std::vector<std::string> ItemsUnlocked();
  /// {"summary": {"frames", "levelsCompleted", "levelsFailed", "balances", "itemsUnlocked",
  /// "screens", "errors"}} as one line.
  std::string SummaryLine() const;

 private:
  void Finish(bool passed, const std::string& why = {});
  bool Act(const WalkStep& step, float dt);

  std::vector<WalkStep> steps_;
  size_t next_ = 0;
  float elapsed_ = 0;  // in the current step
  float ready_ = 0;  // its button has been pressable this long
  size_t eventMark_ = 0;  // events before it belong to earlier steps
  std::vector<std::string> events_;
  frontend::AutoPlayer player_;
  std::set<uint64_t> open_;  // canvases shown in the last frame
  std::vector<std::string> screens_;
  int completed_ = 0;
  int failed_ = 0;
  bool levelCounted_ = false;
  uint64_t cannon_ = 0;  // the level in play
  int errors_ = 0;
  engine::Log::Sink previousSink_;
};

}  // namespace kelvora::app::walk
