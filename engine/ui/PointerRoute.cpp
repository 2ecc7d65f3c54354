/*
 * Chooses one side for each press and keeps to it until the release. Game presses go straight to
 * Input, while UI ones are queued and dispatched in the Deliver step. Blocking ends a press under
 * way through the same Up.
 */
#include "engine/ui/PointerRoute.h"

#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Pointer.h"

namespace engine::ui {

namespace {

// Blocked is not None: the pointer is held but its press goes nowhere, and a new press must wait
// for the release.
enum class Side { None, Ui, Game, Blocked };

struct Op {
  enum Kind { Down, Move, Up } kind;
  glm::vec2 point;
};

struct RouteState {
  std::vector<Op> ui;  // what the UI took, dispatched in the next Deliver step
  Side side = Side::None;
  bool blocked = false;
  bool attached = false;
};

void Dispatch(RouteState& s) {
  std::vector<Op> ops;
  // Swapped out first, because a click handler may feed the route again and grow the queue during
  // the loop; such operations wait for the next Deliver.
  ops.swap(s.ui);
  for (const Op& op : ops) {
    if (op.kind == Op::Down) PointerDown(op.point);
    else if (op.kind == Op::Move) PointerMove(op.point);
    else PointerUp(op.point);
  }
}

RouteState* State() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  RouteState& s = rt->Facility<RouteState>();
  if (!s.attached) PointerRoute::Attach(*rt);
  return &s;
}

}  // namespace

void PointerRoute::Attach(Runtime& runtime) {
  Input::Attach(runtime);
  RouteState& s = runtime.Facility<RouteState>();
  if (s.attached) return;
  // Set before the stage is added, so that a runtime gets only one dispatch step.
  s.attached = true;
  Runtime* rt = &runtime;
  // Added after Input's own step, so the UI and the game see a press in the same frame.
  runtime.AddStage(FrameStage::Deliver, [rt] { Dispatch(rt->Facility<RouteState>()); });
}

void PointerRoute::Down(glm::vec2 p) {
  RouteState* s = State();
  if (!s || s->side != Side::None) return;  // a second press without a release: the first one stands
  if (s->blocked) {
    s->side = Side::Blocked;
  } else if (HandlerAt(p)) {
    s->side = Side::Ui;
    // Input still learns the position, though not the press.
    Input::PointerMove(p);
    s->ui.push_back({Op::Down, p});
  } else {
    s->side = Side::Game;
    Input::PointerDown(p);
  }
}

void PointerRoute::Move(glm::vec2 p) {
  RouteState* s = State();
  if (!s) return;
  Input::PointerMove(p);
  if (s->side == Side::Ui) s->ui.push_back({Op::Move, p});
}

void PointerRoute::Up(glm::vec2 p) {
  RouteState* s = State();
  if (!s) return;
  if (s->side == Side::Ui) {
    Input::PointerMove(p);
    s->ui.push_back({Op::Up, p});
  } else if (s->side == Side::Game) {
    Input::PointerUp(p);
  }
  s->side = Side::None;
}

void PointerRoute::Tap(glm::vec2 p) {
  Down(p);
  Up(p);
}

void PointerRoute::SetBlocked(bool blocked) {
  RouteState* s = State();
  if (!s || blocked == s->blocked) return;
  s->blocked = blocked;
  // Up resets the side to None, so the player's own release later does nothing more.
  if (blocked && s->side != Side::None && s->side != Side::Blocked) Up(Input::mousePosition());
}

bool PointerRoute::blocked() {
  RouteState* s = State();
  return s && s->blocked;
}

bool PointerRoute::held() {
  RouteState* s = State();
  return s && s->side != Side::None;
}

}  // namespace engine::ui
