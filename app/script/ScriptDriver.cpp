/*
 * Turns a text script into a list of checked steps, then plays them in order against the running
 * game, which moves on only through the frame hook given to Run. Parse settles word counts and
 * number formats up front, so RunStep converts arguments without checking them again. Most helpers
 * report trouble as a string, empty meaning success, and the first reason a step returns ends the
 * run. OnEvent and OnCall fill one shared list, which the event and call expectations use up
 * through a cursor. Parse or Load has to come before Run, which otherwise has no steps and returns
 * 0.
 */
#include "app/script/ScriptDriver.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/KelvoManager.h"
#include "engine/base/Time.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerRoute.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationManager.h"

namespace kelvora::app::script {

namespace {

using engine::GameObject;
using Json = nlohmann::ordered_json;

constexpr float kDefaultWithin = 5.f;

// The carriage return is in the set because Load reads in binary mode, so a script with CRLF line
// ends still carries one on each line.
std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Climbs from the object to its root, putting each parent's name in front, so Play under Main
// under MenuCanvas gives "MenuCanvas/Main/Play".
std::string PathOf(const GameObject* go) {
  std::string path = go->name();
  for (engine::Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

// NAME matches an object's name, its whole path from its root, or the end of that path.
bool Matches(const GameObject* go, const std::string& name) {
  if (go->name() == name) return true;
  // A plain name has just been compared with the object's own, so the cost of building the path is
  // spared.
  if (name.find('/') == std::string::npos) return false;
  const std::string path = PathOf(go);
  // The character before the matched end must be a slash, so "Main/Play" matches "Menu/Main/Play"
  // (index 14 - 9 - 1 = 4 is the slash) but not "Menu/SubMain/Play". The size test comes first to
  // keep that index from wrapping below zero.
  return path == name || (path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/');
}

engine::Rect ScreenBounds() {
  return {0, 0, static_cast<float>(engine::Device::screenWidth()), static_cast<float>(engine::Device::screenHeight())};
}

// Why the object cannot be seen now, or empty.
std::string Unseen(const GameObject* go) {
  if (!go->activeInHierarchy()) return "hidden (inactive)";
  auto e = engine::ui::Locate(go->rectTransform());
  // Callers call Locate again and dereference the result once this function has returned empty, so
  // this test must stay.
  if (!e) return "not on a canvas";
  if (e->groups.alpha <= 0.01f) return "hidden (transparent)";
  const engine::Rect s = ScreenBounds();
  // Only the centre counts, which is also where a click lands: an object partly past the edge is
  // still seen while its centre is inside.
  if (!s.Contains(e->center())) return "off the screen";
  return {};
}


// Every live object matching NAME, in creation order.
std::vector<GameObject*> Matching(const std::string& name) {
  std::vector<GameObject*> out;
  for (GameObject* go : GameObject::AllObjects())
    if (Matches(go, name)) out.push_back(go);
  return out;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Stream formatting keeps messages short: 5.f becomes "5", where std::to_string would give
// "5.000000".
std::string Num(float f) {
  std::ostringstream o;
  o << f;
  return o.str();
}

// The whole word must be a number: for "3s" stof stops after one character of two, so the result
// is false. Words such as "inf" and "nan" do parse, and isfinite turns them away. `out` may have
// been written even when the result is false.
bool ToFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

bool ToInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size();
  } catch (...) {
    // stoi throws both for a word that is no number and for one too large for an int; either
    // counts as a bad argument.
    return false;
  }
}

// What each step takes: a fixed count of numbers, or names.
struct Shape {
  const char* verb;
  const char* usage;
};
// The list of known verbs. A new one also needs a branch in CheckArgs, where a verb without one
// passes with whatever arguments it has, and one in RunStep, where it would otherwise fail only
// when its turn comes.
constexpr Shape kShapes[] = {
    {"frames", "frames N"},
    {"seconds", "seconds S"},
    {"click", "click NAME [N]"},
    {"tap", "tap X Y"},
    {"drag", "drag X1 Y1 X2 Y2 S"},
    {"hold", "hold S"},
    {"expect-event", "expect-event NAME [within S]"},
    {"expect-call", "expect-call METHOD [within S]"},
    {"expect-scene", "expect-scene NAME [within S]"},
    {"expect-visible", "expect-visible NAME"},
    {"expect-hidden", "expect-hidden NAME"},
    {"expect-text", "expect-text NAME TEXT"},
    {"ui", "ui"},
    {"screenshot", "screenshot FILE"},
    {"language", "language CODE"},
};

const Shape* ShapeOf(const std::string& verb) {
  for (const Shape& s : kShapes)
    if (verb == s.verb) return &s;
  return nullptr;
}

// Checks the arguments of a step; the reason it is wrong, or empty.
std::string CheckArgs(const Step& s) {
  const auto& a = s.args;
  // Exactly `n` words, each a number. Whole numbers must not be negative, but other numbers may
  // be, which is why durations get a separate test for zero or more below.
  const auto numbers = [&](size_t n, bool whole) -> bool {
    if (a.size() != n) return false;
    for (const auto& w : a) {
      float f;
      int i;
      if (whole ? !ToInt(w, i) || i < 0 : !ToFloat(w, f)) return false;
    }
    return true;
  };
  // Either the name alone or three words: "expect-event LevelComplete within 2" leaves
  // "LevelComplete", "within" and "2".
  const auto withinForm = [&]() {
    float f;
    return a.size() == 1 || (a.size() == 3 && a[1] == "within" && ToFloat(a[2], f) && f >= 0);
  };
  bool ok = true;
  // In the branches below, stof runs only after numbers() has accepted the words, so it cannot
  // throw here.
  if (s.verb == "frames") ok = numbers(1, true);
  else if (s.verb == "seconds" || s.verb == "hold") ok = numbers(1, false) && std::stof(a[0]) >= 0;
  else if (s.verb == "tap") ok = numbers(2, false);
  else if (s.verb == "drag") ok = numbers(5, false) && std::stof(a[4]) >= 0;
  else if (s.verb == "click") {
    // N counts from 1, since RunStep takes element N - 1.
    int n = 0;
    ok = a.size() == 1 || (a.size() == 2 && ToInt(a[1], n) && n >= 1);
  } else if (s.verb == "expect-visible" || s.verb == "expect-hidden" || s.verb == "screenshot" ||
           s.verb == "language")
    ok = a.size() == 1;
  else if (s.verb == "expect-event" || s.verb == "expect-call" || s.verb == "expect-scene") ok = withinForm();
  else if (s.verb == "expect-text") ok = a.size() >= 2;
  else if (s.verb == "ui") ok = a.empty();
  // The verb must be in kShapes, because the lookup is dereferenced; Parse tests that before
  // calling.
  return ok ? std::string() : std::string("expected `") + ShapeOf(s.verb)->usage + "`";
}

}  // namespace

// The streams are kept as references and must outlive the driver.
ScriptDriver::ScriptDriver(std::string file, std::ostream& out, std::ostream& err)
    : file_(std::move(file)), out_(out), err_(err) {}

bool ScriptDriver::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    err_ << file_ << ": cannot read the script" << std::endl;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

// Stops at the first bad line, leaving the steps before it in steps_, so a false result means the
// list is incomplete.
bool ScriptDriver::Parse(const std::string& text) {
  steps_.clear();
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Blank and comment lines count too, so that messages give the line number as in the script.
    ++number;
    // A "#" cuts the line wherever it stands, even between quotes, so the TEXT of expect-text
    // cannot contain one.
    if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    Step s;
    s.line = number;
    s.text = Trim(raw);
    if (s.text.empty()) continue;
    auto words = Words(s.text);
    s.verb = words[0];
    if (s.verb == "expect-text" && words.size() >= 2) {
      // TEXT is the rest of the line, spaces and all; quotes around it are optional.
      s.args.push_back(words[1]);
      // The search starts behind the verb, or an object called "text" would be found inside
      // "expect-text" itself. Cutting from the original line keeps inner spacing, which splitting
      // into words would lose.
      std::string rest = Trim(s.text.substr(s.text.find(words[1], s.verb.size()) + words[1].size()));
      if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
      // With no text, or just a pair of quotes, the step keeps one argument and CheckArgs rejects
      // it.
      if (!rest.empty()) s.args.push_back(rest);
    } else {
      s.args.assign(words.begin() + 1, words.end());
    }
    std::string why;
    if (!ShapeOf(s.verb)) {
      why = "unknown step " + Quote(s.verb) + "; the steps are";
      for (const Shape& shape : kShapes) why += std::string(" ") + shape.verb;
    } else {
      why = CheckArgs(s);
    }
    if (!why.empty()) {
      err_ << file_ << ":" << s.line << ": " << s.text << ": " << why << std::endl;
      return false;
    }
    steps_.push_back(std::move(s));
  }
  return true;
}

// The hooks are borrowed for this call only. What was seen, the cursor and the pointer position
// are not reset, so a second run carries on from them.
int ScriptDriver::Run(const Hooks& hooks) {
  hooks_ = &hooks;
  for (const Step& step : steps_) {
    const std::string why = RunStep(step);
    if (!why.empty()) {
      Fail(step, why);
      hooks_ = nullptr;
      return 1;
    }
  }
  hooks_ = nullptr;
  return 0;
}

void ScriptDriver::Fail(const Step& step, const std::string& why) {
  err_ << file_ << ":" << step.line << ": " << step.text << ": " << why << "\n";
  for (const std::string& line : UiListing()) err_ << line << "\n";
  err_ << std::flush;
}

// Scripts measure y from the top, the engine from the bottom: on a screen 1080 high, y = 100
// becomes 980.
glm::vec2 ScriptDriver::Screen(float x, float y) const {
  return {x, static_cast<float>(engine::Device::screenHeight()) - y};
}

std::string ScriptDriver::Frames(int n) {
  for (int i = 0; i < n; ++i)
    if (!hooks_->frame()) return "the game ended (its window was closed)";
  return {};
}

// Runs frames until `until` holds or `s` game seconds have passed; without `until`, the passing of
// time is the success. The frame bound ends a wait that game time would never end: 1 s at 60
// frames a second allows 60 * 4 + 60 = 300 frames. frameStep must be above zero, as it divides.
std::string ScriptDriver::Seconds(float s, const std::function<bool()>& until) {
  // Game time stands still while the game is paused; give up after plenty of frames.
  const int bound = static_cast<int>(std::ceil(s / hooks_->frameStep)) * 4 + 60;
  const float start = engine::Time::time;
  for (int i = 0; i < bound; ++i) {
    // Tested before the clock, so a condition that already holds passes without a frame, and one
    // met just as time runs out still counts.
    if (until && until()) return {};
    // The small tolerance absorbs rounding in summed frame times, which could otherwise cost an
    // extra frame.
    if (engine::Time::time - start >= s - 1e-4f) return until ? "not within " + Num(s) + " s" : std::string();
    if (!hooks_->frame()) return "the game ended (its window was closed)";
  }
  if (until && until()) return {};
  return "game time stood still (time scale " + Num(engine::Time::timeScale) + ")";
}

std::string ScriptDriver::Expect(bool call, const std::string& name, float within) {
  const auto found = [&] {
    // A match uses up everything before it as well, of both kinds. With A, B, C seen, expecting B
    // moves the cursor to 2, so a later expect of A needs a new A, while C can still be matched.
    for (size_t i = cursor_; i < seen_.size(); ++i)
      if (seen_[i].call == call && seen_[i].name == name) {
        cursor_ = i + 1;
        return true;
      }
    return false;
  };
  // Entries recorded since the last match count at once, even those from before this step began.
  std::string why = Seconds(within, found);
  if (why.empty()) return {};
  std::string since;
  for (size_t i = cursor_; i < seen_.size(); ++i)
    if (seen_[i].call == call) since += (since.empty() ? "" : ", ") + seen_[i].name;
  return std::string(call ? "no activity call " : "no event ") + Quote(name) + " " + why + " (" +
         (call ? "calls" : "events") + " since the previous expect: " + (since.empty() ? "none" : since) + ")";
}

std::string ScriptDriver::ShownText(const GameObject* go) {
  std::string text;
  for (auto* t : go->transform()->gameObject()->GetComponentsInChildren<engine::ui::Text>()) {
    // Empty texts are skipped so that they add no stray spaces to the joined result.
    if (t->text.empty() || !t->isActiveAndEnabled()) continue;
    if (!text.empty()) text += " ";
    text += t->text;
  }
  return text;
}

// Adds to `why` without clearing it, and only for matching objects that have a Button. If it stays
// empty along with the result, no button has that name.
std::vector<engine::ui::Button*> ScriptDriver::Clickable(const std::string& name, std::string& why) {
  std::vector<engine::ui::Button*> out;
  for (GameObject* go : Matching(name)) {
    auto* b = go->GetComponent<engine::ui::Button>();
    if (!b) continue;
    std::string reason = Unseen(go);
    if (reason.empty() && !b->IsInteractable()) reason = "not interactable (opening or closing?)";
    if (reason.empty()) {
      auto e = engine::ui::Locate(go->rectTransform());
      // A press is sent to a point, not to a button, so whatever handles the centre would take it.
      // Comparing the two finds buttons lying under something else.
      engine::Component* top = engine::ui::HandlerAt(e->center());
      if (top != b) {
        GameObject* cover = engine::ui::Raycast(e->center());
        reason = "covered by " + (cover ? PathOf(cover) : std::string("nothing that takes a press"));
      }
    }
    if (reason.empty()) out.push_back(b);
    else why += (why.empty() ? "" : "; ") + PathOf(go) + " " + reason;
  }
  return out;
}

// Applies the same tests as Clickable, so each line is a button that a click could reach now.
std::vector<std::string> ScriptDriver::UiListing() {
  std::vector<std::string> lines;
  const float h = static_cast<float>(engine::Device::screenHeight());
  for (auto* b : GameObject::FindObjectsOfType<engine::ui::Button>()) {
    GameObject* go = b->gameObject();
    if (!Unseen(go).empty() || !b->IsInteractable()) continue;
    auto e = engine::ui::Locate(go->rectTransform());
    if (engine::ui::HandlerAt(e->center()) != b) continue;
    const engine::Rect r = e->screen;
    Json line;
    line["button"] = PathOf(go);
    line["text"] = ShownText(go);
    // Flipped to the top-left origin that `tap` takes: with h = 1080, y = 100 and height 50, the
    // top is 930.
    line["rect"] = {std::lround(r.x), std::lround(h - r.y - r.height), std::lround(r.width), std::lround(r.height)};
    // Invalid UTF-8 in a name or text is replaced; by default dump would throw on it.
    lines.push_back(line.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  return lines;
}

std::string ScriptDriver::RunStep(const Step& s) {
  const auto& a = s.args;
  const auto within = [&] { return a.size() == 3 ? std::stof(a[2]) : kDefaultWithin; };
  if (s.verb == "frames") return Frames(std::stoi(a[0]));
  if (s.verb == "seconds") return Seconds(std::stof(a[0]));
  if (s.verb == "click") {
    std::string why;
    auto buttons = Clickable(a[0], why);
    if (a.size() == 2) {
      // Buttons made from one template share a path: the Nth of them, as `ui` lists them.
      const size_t n = static_cast<size_t>(std::stoi(a[1]));
      if (buttons.size() < n)
        return std::to_string(buttons.size()) + " visible, interactable button(s) match " + Quote(a[0]) + ", not " + a[1] +
               (why.empty() ? "" : ": " + why);
      buttons = {buttons[n - 1]};
    }
    // Several matches are a failure, not a pick of the first, so a script cannot press the wrong
    // button unnoticed.
    if (buttons.size() != 1) {
      if (buttons.empty()) return "no visible, interactable button " + Quote(a[0]) + (why.empty() ? "" : ": " + why);
      std::string which;
      for (auto* b : buttons) which += (which.empty() ? "" : ", ") + PathOf(b->gameObject());
      return std::to_string(buttons.size()) + " buttons match " + Quote(a[0]) + " (" + which + "); name one by its path";
    }
    auto e = engine::ui::Locate(buttons[0]->gameObject()->rectTransform());
    // Remembered so that a following `hold` presses at the same place.
    pointer_ = e->center();
    engine::ui::PointerRoute::Down(pointer_);
    engine::ui::PointerRoute::Up(pointer_);
    // Gives the game a frame to react before the next step looks at it.
    return Frames(1);
  }
  if (s.verb == "tap") {
    // Nothing checks what lies under the point, so a tap on empty space passes too.
    pointer_ = Screen(std::stof(a[0]), std::stof(a[1]));
    engine::ui::PointerRoute::Down(pointer_);
    engine::ui::PointerRoute::Up(pointer_);
    return Frames(1);
  }
  if (s.verb == "drag") {
    const glm::vec2 from = Screen(std::stof(a[0]), std::stof(a[1])), to = Screen(std::stof(a[2]), std::stof(a[3]));
    const float duration = std::stof(a[4]);
    pointer_ = from;
    engine::ui::PointerRoute::Down(from);
    std::string why = Frames(1);
    // Taken after the press has had its own frame, which therefore does not count towards S.
    const float start = engine::Time::time;
    while (why.empty() && engine::Time::time - start < duration) {
      // The share of the way covered: 0.5 s into a 2 s drag gives 0.25, so x from 100 to 300
      // stands at 150.
      const float t = duration > 0 ? std::min(1.f, (engine::Time::time - start) / duration) : 1.f;
      pointer_ = from + (to - from) * t;
      engine::ui::PointerRoute::Move(pointer_);
      why = Seconds(std::min(hooks_->frameStep, duration - (engine::Time::time - start)));
    }
    pointer_ = to;
    engine::ui::PointerRoute::Move(to);
    // Released even when a wait failed, so the press is not left down; the first failure is still
    // the one returned.
    engine::ui::PointerRoute::Up(to);
    return why.empty() ? Frames(1) : why;
  }
  if (s.verb == "hold") {
    // The position starts at -1, so a hold with no earlier press goes to the middle of the screen.
    if (pointer_.x < 0) pointer_ = ScreenBounds().center();
    engine::ui::PointerRoute::Down(pointer_);
    std::string why = Seconds(std::stof(a[0]));
    engine::ui::PointerRoute::Up(pointer_);
    return why.empty() ? Frames(1) : why;
  }
  if (s.verb == "expect-event") return Expect(false, a[0], within());
  if (s.verb == "expect-call") return Expect(true, a[0], within());
  if (s.verb == "expect-scene") {
    auto& scenes = engine::Runtime::Current()->scenes();
    // Looks at the current state, so it passes at once if the scene is already active and uses up
    // no events.
    std::string why = Seconds(within(), [&] { return scenes.activeSceneName() == a[0]; });
    return why.empty() ? why : "the scene is " + Quote(scenes.activeSceneName()) + ", " + why;
  }
  if (s.verb == "expect-visible" || s.verb == "expect-hidden") {
    const bool wantVisible = s.verb == "expect-visible";
    // Judged at this moment, without waiting. One visible match is enough for expect-visible,
    // while expect-hidden needs every match unseen and so also passes when no object has the name.
    std::string seen, unseen;
    for (GameObject* go : Matching(a[0])) {
      const std::string why = Unseen(go);
      if (why.empty()) seen += (seen.empty() ? "" : ", ") + PathOf(go);
      else unseen += (unseen.empty() ? "" : "; ") + PathOf(go) + " " + why;
    }
    if (wantVisible && seen.empty()) return "nothing visible is called " + Quote(a[0]) + (unseen.empty() ? "" : ": " + unseen);
    if (!wantVisible && !seen.empty()) return "visible: " + seen;
    return {};
  }
  if (s.verb == "expect-text") {
    std::string shown;
    for (GameObject* go : Matching(a[0])) {
      if (!Unseen(go).empty()) continue;
      const std::string text = ShownText(go);
      if (text == a[1]) return {};
      // A single text may match as well as the joined one: an object showing "Play" and "5"
      // accepts "Play 5", "Play" or "5".
      for (auto* t : go->GetComponentsInChildren<engine::ui::Text>())
        if (t->isActiveAndEnabled() && t->text == a[1]) return {};
      shown += (shown.empty() ? "" : "; ") + PathOf(go) + " shows " + Quote(text);
    }
    return shown.empty() ? "nothing visible is called " + Quote(a[0]) : shown;
  }
  if (s.verb == "ui") {
    for (const std::string& line : UiListing()) out_ << line << "\n";
    out_ << std::flush;
    return {};
  }
  if (s.verb == "screenshot") {
    // A hook left unset is reported like a failed write.
    if (!hooks_->screenshot || !hooks_->screenshot(a[0])) return "cannot write " + Quote(a[0]);
    return {};
  }
  if (s.verb == "language") {
    const engine::SystemLanguage language = engine::Device::ParseLanguage(a[0]);
    // Parse checks only that there is one word, so an unknown code first shows up here, before the
    // device language is changed.
    if (language == engine::SystemLanguage::Unknown) return "unknown language " + Quote(a[0]) + " (try en or zh-CN)";
    engine::Device::SetLanguage(language);
    // Tables are read once; a manager that has read one reads again, for what opens from now on.
    if (auto* loc = Kelvora::Manager::KelvoManager::localizationManager(); loc && loc->isReady()) loc->OnStart();
    return {};
  }
  return "unknown step";
}

}  // namespace kelvora::app::script
