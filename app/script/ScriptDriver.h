#pragma once
// Runs a script of steps against a running game, one step a line ("#" starts a comment):
//
//   frames N                 run N frames
//   seconds S                run S seconds of game time
//   click NAME [N]           press and release the one visible, interactable button whose name
//                            or path ("A/B/C", its end part) is NAME; the Nth (from 1) of them
//   tap X Y                  press and release at a screen point
//   drag X1 Y1 X2 Y2 S       press at the first point, move to the second over S game seconds
//   hold S                   hold the pointer down where it is for S game seconds
//   expect-event NAME [within S]   a game event after the previous expected one (default 5 s)
//   expect-call METHOD [within S]  an activity call, likewise
//   expect-scene NAME [within S]   the active scene
//   expect-visible NAME / expect-hidden NAME
//   expect-text NAME TEXT    a text shown under that object (after localization)
//   ui                       every visible, interactable button as a JSON line
//   screenshot FILE          a PNG of the screen
//   language CODE            the device language ("en", "zh-CN")
//
// Points are screen pixels from the top-left corner, as in a screenshot. Presses go through
// engine::ui::PointerRoute, as a finger's do. The first failing step ends the run with
// "FILE:LINE: STEP: why" and the `ui` listing.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
}

namespace kelvora::app::script {

struct Step {
  int line = 0;
  std::string text;  // the line as written, trimmed
  std::string verb;
  std::vector<std::string> args;
};

class ScriptDriver {
 public:
  struct Hooks {
    /// Runs one frame; false when the game cannot go on (its window was closed).
    std::function<bool()> frame;
    /// Writes a PNG of the screen as it stands; false on failure.
    std::function<bool(const std::string& file)> screenshot;
    float frameStep = 1.0f / 60.0f;
  };

  /// `file` names the script in messages; `out` takes the `ui` lines, `err` the failure.
  ScriptDriver(std::string file, std::ostream& out, std::ostream& err);

  /// Reads the script's text; false (and the failure printed) when a line is not a step.
  bool Parse(const std::string& text);
  /// Reads the script from `file`.
  bool Load();
  /// Runs every step; 0 when all passed, 1 at the first failure.
  int Run(const Hooks& hooks);

  /// Told of what the game does, as it happens.
  void OnEvent(const std::string& name) { seen_.push_back({false, name}); }
  void OnCall(const std::string& method) { seen_.push_back({true, method}); }

  const std::vector<Step>& steps() const { return steps_; }

  /// Every visible, interactable button: {"button": PATH, "text": ..., "rect": [x, y, w, h]}.
  static std::vector<std::string> UiListing();
  /// The texts shown under an object (after localization), joined by spaces.
  static std::string ShownText(const engine::GameObject* go);
  /// The buttons that `click NAME` may press; `why` says what is wrong with those left out.
  static std::vector<engine::ui::Button*> Clickable(const std::string& name, std::string& why);

 private:
  struct Seen {
    bool call;
    std::string name;
  };
  // Each returns the reason of a failure, or empty.
  std::string RunStep(const Step& step);
  std::string Frames(int n);
  std::string Seconds(float s, const std::function<bool()>& until = nullptr);
  std::string Expect(bool call, const std::string& name, float within);
  glm::vec2 Screen(float x, float y) const;
  void Fail(const Step& step, const std::string& why);

  std::string file_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<Step> steps_;
  std::vector<Seen> seen_;
  size_t cursor_ = 0;  // events and calls before it are used up by earlier expects
  const Hooks* hooks_ = nullptr;
  glm::vec2 pointer_{-1.f};
};

}  // namespace kelvora::app::script
