#include "app/frontend/PointerRouter.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Slider.h"

namespace kelvora::app::frontend {

namespace {

enum class Side { None, Ui, Game };

struct Op {
  enum Kind { Down, Move, Up } kind;
  glm::vec2 point;
};

}  // namespace

struct PointerRouter::State {
  std::vector<Op> queue;
  Side side = Side::None;
  bool blocked = false;
  bool pressed = false;  // between a Down and its Up as fed

  void Apply(const Op& op) {
    using engine::Input;
    switch (op.kind) {
      case Op::Down:
        if (side != Side::None) break;  // a second down without an up: keep the first press
        if (blocked) {
          side = Side::None;
          break;
        }
        if (UiHandlerAt(op.point)) {
          side = Side::Ui;
          Input::PointerMove(op.point);
          engine::ui::PointerDown(op.point);
        } else {
          side = Side::Game;
          Input::PointerDown(op.point);
        }
        break;
      case Op::Move:
        Input::PointerMove(op.point);
        if (side == Side::Ui) engine::ui::PointerMove(op.point);
        break;
      case Op::Up:
        if (side == Side::Ui) {
          Input::PointerMove(op.point);
          engine::ui::PointerUp(op.point);
        } else if (side == Side::Game) {
          Input::PointerUp(op.point);
        }
        side = Side::None;
        break;
    }
  }
};

PointerRouter::PointerRouter(engine::Runtime& runtime) : state_(std::make_shared<State>()), runtime_(&runtime) {
  std::weak_ptr<State> weak = state_;
  stage_ = runtime.AddStage(engine::FrameStage::Deliver, [weak] {
    auto s = weak.lock();
    if (!s) return;
    std::vector<Op> ops;
    ops.swap(s->queue);
    for (const Op& op : ops) s->Apply(op);
  });
  // After our stage, so that the presses routed above are seen in this same frame.
  engine::Input::Attach(runtime);
}

PointerRouter::~PointerRouter() {
  if (engine::Runtime::Current() == runtime_) runtime_->RemoveStage(stage_);
}

void PointerRouter::Down(glm::vec2 p) {
  state_->pressed = true;
  state_->queue.push_back({Op::Down, p});
}

void PointerRouter::Move(glm::vec2 p) { state_->queue.push_back({Op::Move, p}); }

void PointerRouter::Up(glm::vec2 p) {
  state_->pressed = false;
  state_->queue.push_back({Op::Up, p});
}

void PointerRouter::SetBlocked(bool blocked) {
  if (blocked == state_->blocked) return;
  state_->blocked = blocked;
  if (blocked && state_->pressed) Up(engine::Input::mousePosition());
}

bool PointerRouter::held() const { return state_->pressed; }

engine::Component* PointerRouter::UiHandlerAt(glm::vec2 p) {
  engine::GameObject* hit = engine::ui::Raycast(p);
  for (engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (dynamic_cast<engine::ui::Button*>(c.get()) || dynamic_cast<engine::ui::Slider*>(c.get())) return c.get();
    }
  return nullptr;
}

}  // namespace kelvora::app::frontend
