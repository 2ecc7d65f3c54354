/*
 * Translates SDL events into the engine's pointer and key calls. Handle sorts events by type, and
 * positions go through ToEngine, which depends on the sizes last given to SetSizes. The left mouse
 * button and one tracked finger share the primary pointer: while finger_ is set, other fingers and
 * the left button are ignored. The quit flag stays set once raised.
 */
#include "app/frontend/InputMapper.h"

#include "engine/input/Input.h"
#include "engine/ui/PointerRoute.h"

namespace kelvora::app::frontend {

std::string KeyName(SDL_Keycode key) {
  // Letters, digits and F1 to F12 are consecutive keycodes, so the offset gives the name: F5 is 4
  // past SDLK_F1, hence "f5".
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE: return "escape";
    case SDLK_RETURN: return "return";
    case SDLK_KP_ENTER: return "enter";
    case SDLK_TAB: return "tab";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_DELETE: return "delete";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LSHIFT: return "left shift";
    case SDLK_RSHIFT: return "right shift";
    case SDLK_LCTRL: return "left ctrl";
    case SDLK_RCTRL: return "right ctrl";
    default: return {};
  }
}

void InputMapper::SetSizes(glm::ivec2 window, glm::ivec2 pixels) {
  // At least 1 in each direction, so that ToEngine cannot divide by zero when a size is reported
  // as 0.
  window_ = glm::max(glm::vec2(window), glm::vec2(1.f));
  pixels_ = glm::max(glm::vec2(pixels), glm::vec2(1.f));
}

glm::vec2 InputMapper::ToEngine(float x, float y) const {
  // A 540x960 window with 1080x1920 pixels gives k = (2, 2), so (100, 200) becomes (200, 1920 -
  // 400) = (200, 1520). The subtraction turns SDL's downward y into the engine's upward one.
  const glm::vec2 k = pixels_ / window_;
  return {x * k.x, pixels_.y - y * k.y};
}

void InputMapper::Handle(const SDL_Event& e) {
  using engine::Input;
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key counts as a single press.
      if (e.key.repeat) break;
      // Escape asks to quit and still reaches Input as a key on the next line.
      if (e.key.keysym.sym == SDLK_ESCAPE) quit_ = true;
      if (auto name = KeyName(e.key.keysym.sym); !name.empty()) Input::KeyDown(name);
      break;
    case SDL_KEYUP:
      if (auto name = KeyName(e.key.keysym.sym); !name.empty()) Input::KeyUp(name);
      break;
    // Touches also arrive as mouse events marked as such; the finger events carry them instead.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const glm::vec2 p = ToEngine(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) {
        // Drops the release as well as the press, so the mouse cannot end a press that the finger
        // began.
        if (finger_) break;
        down ? engine::ui::PointerRoute::Down(p) : engine::ui::PointerRoute::Up(p);
      } else {
        // Right becomes 1 and middle 2; further buttons give -1 and are ignored.
        const int button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) break;
        down ? Input::PointerDown(p, button) : Input::PointerUp(p, button);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
      engine::ui::PointerRoute::Move(ToEngine(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      const glm::vec2 p = ToEngine(e.tfinger.x * window_.x, e.tfinger.y * window_.y);
      if (e.type == SDL_FINGERDOWN) {
        // A finger is taken only while the pointer is free; one that lands during another press
        // stays ignored until it is lifted and put down again.
        if (finger_ || engine::ui::PointerRoute::held()) break;
        finger_ = e.tfinger.fingerId;
        engine::ui::PointerRoute::Down(p);
      } else if (finger_ && *finger_ == e.tfinger.fingerId) {
        if (e.type == SDL_FINGERMOTION) {
          engine::ui::PointerRoute::Move(p);
        } else {
          engine::ui::PointerRoute::Up(p);
          // Frees the pointer for the next finger or the mouse; without it the left button would
          // stay shut out.
          finger_.reset();
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace kelvora::app::frontend
