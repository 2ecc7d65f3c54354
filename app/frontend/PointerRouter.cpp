/*
 * Chooses between the UI and the game once per press and keeps that choice until the release. Game
 * presses go straight to engine::Input; UI presses are queued and replayed by a stage that the
 * constructor registers. The queue, the chosen side and the blocked flag sit in a shared State,
 * which the stage reaches through a weak pointer.
 */
#include "app/frontend/PointerRouter.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Slider.h"

namespace kelvora::app::frontend {

namespace {

// None means no press is under way. Blocked marks a press begun while blocked: it reaches neither
// side, even if the block is lifted before its release.
enum class Side { None, Ui, Game, Blocked };

struct Op {
  enum Kind { Down, Move, Up } kind;
  glm::vec2 point;
};

}  // namespace

struct PointerRouter::State {
  std::vector<Op> ui;  // presses the UI took, dispatched in the next Deliver step
  Side side = Side::None;
  bool blocked = false;
};

PointerRouter::PointerRouter(engine::Runtime& runtime) : state_(std::make_shared<State>()), runtime_(&runtime) {
  engine::Input::Attach(runtime);
  // The stage may still run after the router is gone; the expired pointer then makes it do
  // nothing.
  std::weak_ptr<State> weak = state_;
  stage_ = runtime.AddStage(engine::FrameStage::Deliver, [weak] {
    auto s = weak.lock();
    if (!s) return;
    std::vector<Op> ops;
    // Taken out before dispatch, so a handler that causes new pointer calls adds to a fresh queue
    // and not to the one being walked.
    ops.swap(s->ui);
    for (const Op& op : ops) {
      if (op.kind == Op::Down) engine::ui::PointerDown(op.point);
      else if (op.kind == Op::Move) engine::ui::PointerMove(op.point);
      else engine::ui::PointerUp(op.point);
    }
  });
}

PointerRouter::~PointerRouter() {
  // Only the address is compared, so a runtime that has been replaced, and may be destroyed, is
  // not touched.
  if (engine::Runtime::Current() == runtime_) runtime_->RemoveStage(stage_);
}

// The side is chosen when the press is fed, on the screen as it was last drawn: what the player saw.
void PointerRouter::Down(glm::vec2 p) {
  State& s = *state_;
  if (s.side != Side::None) return;  // a second press without a release: the first one stands
  if (s.blocked) {
    s.side = Side::Blocked;
  } else if (UiHandlerAt(p)) {
    s.side = Side::Ui;
    // The game's input learns the position but not the press, so it sees no click on a button.
    engine::Input::PointerMove(p);
    s.ui.push_back({Op::Down, p});
  } else {
    s.side = Side::Game;
    engine::Input::PointerDown(p);
  }
}

void PointerRouter::Move(glm::vec2 p) {
  engine::Input::PointerMove(p);
  if (state_->side == Side::Ui) state_->ui.push_back({Op::Move, p});
}

void PointerRouter::Up(glm::vec2 p) {
  State& s = *state_;
  if (s.side == Side::Ui) {
    engine::Input::PointerMove(p);
    s.ui.push_back({Op::Up, p});
  } else if (s.side == Side::Game) {
    engine::Input::PointerUp(p);
  }
  s.side = Side::None;
}

void PointerRouter::SetBlocked(bool blocked) {
  if (blocked == state_->blocked) return;
  state_->blocked = blocked;
  // Ends the press at the last known position and sets the side to None, so the player's real
  // release later does nothing.
  if (blocked && state_->side != Side::None && state_->side != Side::Blocked) Up(engine::Input::mousePosition());
}

bool PointerRouter::held() const { return state_->side != Side::None; }

engine::Component* PointerRouter::UiHandlerAt(glm::vec2 p) {
  engine::GameObject* hit = engine::ui::Raycast(p);
  // Climbs from the object hit through its parents, so a press on a button's icon counts as the
  // button. Disabled components are passed over.
  for (engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (dynamic_cast<engine::ui::Button*>(c.get()) || dynamic_cast<engine::ui::Slider*>(c.get())) return c.get();
    }
  return nullptr;
}

}  // namespace kelvora::app::frontend
