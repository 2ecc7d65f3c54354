#pragma once
// The primary pointer as the front end hands it on: a press that lands on a UI button or slider
// goes to the UI's pointer dispatch (and so does the rest of that press); any other press reaches
// the game through engine::Input. Either side sees it in the next frame's Deliver step.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {
class Runtime;
}

namespace kelvora::app::frontend {

class PointerRouter {
 public:
  /// Hooks into `runtime` and attaches engine::Input to it. Make it before the first frame.
  explicit PointerRouter(engine::Runtime& runtime);
  ~PointerRouter();
  PointerRouter(const PointerRouter&) = delete;
  PointerRouter& operator=(const PointerRouter&) = delete;

  // Engine screen points: pixels, origin bottom-left.
  void Down(glm::vec2 point);
  void Move(glm::vec2 point);
  void Up(glm::vec2 point);

  /// While blocked (a full-screen video is up) presses go nowhere; a press under way is released.
  void SetBlocked(bool blocked);
  /// The pointer is down, on whichever side.
  bool held() const;

  /// The UI button or slider that a press at `point` would reach now, or null.
  static engine::Component* UiHandlerAt(glm::vec2 point);

 private:
  struct State;
  std::shared_ptr<State> state_;
  engine::Runtime* runtime_;
  int stage_ = 0;
};

}  // namespace kelvora::app::frontend
