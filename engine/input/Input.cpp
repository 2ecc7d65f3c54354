/*
 * Feeding calls append events to a queue in one shared state, and the read calls look only at what
 * BeginFrame has already folded from it. BeginFrame runs as a Deliver stage of the attached
 * runtime, replaying the queue in order into held, down and up flags and a pointer delta. Feeding
 * attaches the current runtime when needed, while reading never does.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>

#include "engine/scene/Runtime.h"

namespace engine {

namespace {

constexpr int kButtons = 3;

struct Pending {
  enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
  glm::vec2 position{0.f};
  int button = 0;
  std::string key;
};

struct State {
  bool held[kButtons] = {};
  bool down[kButtons] = {};
  bool up[kButtons] = {};
  glm::vec2 position{0.f};
  glm::vec2 framePosition{0.f};  // where the pointer was when this frame began
  glm::vec2 delta{0.f};
  glm::vec2 jumps{0.f};  // pointer jumps of this frame's presses: not movement
  std::set<std::string, std::less<>> keysHeld, keysDown, keysUp;
  std::vector<Pending> queue;
  Runtime* runtime = nullptr;
  // Expires when the stage holding the token is destroyed, which also catches a new runtime
  // reusing the old one's address.
  std::weak_ptr<int> attached;  // lives in the runtime's stage list
};

State& S() {
  static State s;
  return s;
}

// Used on feeding and reading alike, so key case never matters. The unsigned char parameter keeps
// tolower defined for negative chars.
std::string Lower(std::string_view key) {
  std::string out(key);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Checked before queueing, so BeginFrame can index the button arrays unchecked.
bool Valid(int button) { return button >= 0 && button < kButtons; }

void EnsureAttached() {
  Runtime* rt = Runtime::Current();
  if (rt && (S().runtime != rt || S().attached.expired())) Input::Attach(*rt);
}

void Queue(Pending p) {
  // Must come before the push, since attaching resets the state and would drop the new event.
  EnsureAttached();
  S().queue.push_back(std::move(p));
}

}  // namespace

void Input::Attach(Runtime& runtime) {
  State& s = S();
  const bool hooked = s.runtime == &runtime && !s.attached.expired();
  // Saved across the reset so that attaching again adds no second stage, whose BeginFrame would
  // clear the flags the first had just set.
  std::weak_ptr<int> keep = hooked ? s.attached : std::weak_ptr<int>{};
  s = State{};
  s.runtime = &runtime;
  if (hooked) {
    s.attached = keep;
    return;
  }
  auto token = std::make_shared<int>(0);
  s.attached = token;
  Runtime* rt = &runtime;
  // An older runtime that is still alive keeps its stage; it must not consume this one's events.
  runtime.AddStage(FrameStage::Deliver, [token, rt] {
    if (S().runtime == rt) Input::BeginFrame();
  });
}

void Input::BeginFrame() {
  State& s = S();
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.keysDown.clear();
  s.keysUp.clear();
  s.framePosition = s.position;
  s.jumps = glm::vec2(0.f);
  std::vector<Pending> queue;
  queue.swap(s.queue);
  for (Pending& p : queue) {
    switch (p.kind) {
      case Pending::Down:
        // From 10, a move to 15, a press at 100 and a move to 103 give a jump of 85 and a delta of
        // 103 - 10 - 85 = 8, the real movement.
        s.jumps += p.position - s.position;
        s.position = p.position;
        // A repeated press while held sets no new flag. Press and release in one batch leave both
        // down and up set.
        if (!s.held[p.button]) s.down[p.button] = true;
        s.held[p.button] = true;
        break;
      case Pending::Move: s.position = p.position; break;
      case Pending::Up:
        s.position = p.position;
        if (s.held[p.button]) s.up[p.button] = true;
        s.held[p.button] = false;
        break;
      case Pending::KeyDown:
        if (!s.keysHeld.count(p.key)) s.keysDown.insert(p.key);
        s.keysHeld.insert(p.key);
        break;
      case Pending::KeyUp:
        // erase returns 0 for a key not held, so a stray release reports nothing.
        if (s.keysHeld.erase(p.key)) s.keysUp.insert(p.key);
        break;
    }
  }
  s.delta = s.position - s.framePosition - s.jumps;
}

bool Input::GetMouseButtonDown(int button) { return Valid(button) && S().down[button]; }
bool Input::GetMouseButton(int button) { return Valid(button) && S().held[button]; }
bool Input::GetMouseButtonUp(int button) { return Valid(button) && S().up[button]; }
glm::vec2 Input::mousePosition() { return S().position; }

float Input::GetAxis(std::string_view name) {
  if (name == "Mouse X") return S().delta.x * 0.1f;
  if (name == "Mouse Y") return S().delta.y * 0.1f;
  return 0.f;
}

bool Input::GetKeyDown(std::string_view key) { return S().keysDown.count(Lower(key)) > 0; }
bool Input::GetKey(std::string_view key) { return S().keysHeld.count(Lower(key)) > 0; }
bool Input::GetKeyUp(std::string_view key) { return S().keysUp.count(Lower(key)) > 0; }

void Input::PointerDown(glm::vec2 position, int button) {
  if (Valid(button)) Queue({Pending::Down, position, button, {}});
}
void Input::PointerMove(glm::vec2 position) { Queue({Pending::Move, position, 0, {}}); }
void Input::PointerUp(glm::vec2 position, int button) {
  if (Valid(button)) Queue({Pending::Up, position, button, {}});
}
void Input::KeyDown(std::string_view key) { Queue({Pending::KeyDown, {}, 0, Lower(key)}); }
void Input::KeyUp(std::string_view key) { Queue({Pending::KeyUp, {}, 0, Lower(key)}); }

}  // namespace engine
