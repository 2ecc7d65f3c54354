/*
 * Turns screen points into button clicks and slider drags. Press and release both find their
 * target by a raycast and then a walk up the parents. The press is remembered in state held by the
 * current runtime, moves drag it if it is a slider, and the release ends it with a last drag or a
 * click. Without a current runtime, these calls do nothing.
 */
#include "engine/ui/Pointer.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

struct PointerState {
  Ref<Component> pressed;  // the button or slider that took the press
  glm::vec2 last{0.f};
  std::vector<Element> scratch;
};

PointerState* State() {
  Runtime* rt = Runtime::Current();
  return rt ? &rt->Facility<PointerState>() : nullptr;
}

// One enabled component that catches is enough. An image with raycastTarget off does not end the
// search, so a button on the same object still catches.
bool CatchesPointer(const GameObject* go) {
  for (auto& c : go->components()) {
    if (!c->enabled()) continue;
    Component* p = c.get();
    if (auto* i = dynamic_cast<Image*>(p)) {
      if (i->raycastTarget) return true;
    } else if (auto* r = dynamic_cast<RawImage*>(p)) {
      if (r->raycastTarget) return true;
    } else if (auto* t = dynamic_cast<Text*>(p)) {
      if (t->raycastTarget) return true;
    } else if (dynamic_cast<Button*>(p) || dynamic_cast<Slider*>(p)) {
      return true;
    }
  }
  return false;
}

// The press goes to the nearest enabled button or slider, as an event bubbles up.
Component* HandlerOf(GameObject* hit) {
  // A disabled button is passed over and the walk goes on to its parents. Being interactable is
  // not tested here, so a greyed-out button still takes the press instead of letting it through to
  // one above.
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get())) return c.get();
    }
  return nullptr;
}

// The point is taken back into the slider's own space, so a rotated or scaled slider follows its
// own x axis. With local.x -100, width 200 and q.x 50, the value is 150 / 200 = 0.75; points past
// the ends are clamped by SetNormalizedValue.
void Drag(Slider* slider, glm::vec2 p) {
  if (!slider->IsInteractable()) return;
  auto e = Locate(slider->gameObject()->rectTransform());
  if (!e || e->local.width <= 0) return;
  const glm::vec2 q = glm::vec2(glm::inverse(e->toScreen) * glm::vec3(p, 1.f));
  slider->SetNormalizedValue((q.x - e->local.x) / e->local.width);
}

// When the plain lookup fails, "A/B/C" is split into "A" and "B/C", and each active object named
// "A" is tried until one has an active "B/C" below it.
GameObject* FindByPath(std::string_view path) {
  if (GameObject* go = GameObject::Find(path)) return go;
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos || slash == 0) return nullptr;
  const std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
  for (GameObject* go : GameObject::AllObjects())
    if (go->activeInHierarchy() && go->name() == first)
      if (Transform* t = go->transform()->Find(rest); t && t->gameObject()->activeInHierarchy()) return t->gameObject();
  return nullptr;
}

}  // namespace

GameObject* Raycast(glm::vec2 p) {
  PointerState* s = State();
  if (!s) return nullptr;
  std::vector<Element>& elements = s->scratch;
  CollectElements(elements);
  GameObject* hit = nullptr;
  // Elements come back to front, so the walk runs in reverse and stops at the first catch, the
  // topmost.
  for (auto it = elements.rbegin(); it != elements.rend() && !hit; ++it)
    if (it->groups.blocksRaycasts && CatchesPointer(it->object) && it->Contains(p)) hit = it->object;
  // Drops the pointers to scene objects but keeps the allocation for the next raycast.
  elements.clear();
  return hit;
}

void PointerDown(glm::vec2 p) {
  PointerState* s = State();
  if (!s) return;
  Component* handler = HandlerOf(Raycast(p));
  s->pressed = handler;
  s->last = p;
  // A slider jumps to the pressed point at once, while a button waits for the release.
  if (auto* slider = dynamic_cast<Slider*>(handler)) Drag(slider, p);
}

void PointerMove(glm::vec2 p) {
  PointerState* s = State();
  if (!s) return;
  s->last = p;
  if (auto* slider = dynamic_cast<Slider*>(s->pressed.get())) Drag(slider, p);
}

Button* PointerUp(glm::vec2 p) {
  PointerState* s = State();
  if (!s) return nullptr;
  Component* pressed = s->pressed.get();
  // Cleared before Drag or Click can run callbacks, so the press is already over for them.
  s->pressed.reset();
  if (!pressed) return nullptr;
  if (auto* slider = dynamic_cast<Slider*>(pressed)) {
    Drag(slider, p);
    return nullptr;
  }
  auto* button = dynamic_cast<Button*>(pressed);
  // The release is raycast afresh: sliding off the button, or something now covering it, means no
  // click.
  if (!button || HandlerOf(Raycast(p)) != button) return nullptr;
  return button->Click() ? button : nullptr;
}

Button* Tap(glm::vec2 p) {
  PointerDown(p);
  return PointerUp(p);
}

bool ClickButton(Button* button) {
  if (!button || !button->isActiveAndEnabled()) return false;
  auto e = Locate(button->gameObject()->rectTransform());
  if (!e) return false;
  // The tap is a real one, so another button covering the centre gets the click itself and this
  // returns false.
  return Tap(e->center()) == button;
}

bool ClickButton(std::string_view path) {
  GameObject* go = FindByPath(path);
  if (!go) {
    Log::Warning("ClickButton: no active object \"" + std::string(path) + "\"");
    return false;
  }
  auto* button = go->GetComponent<Button>();
  if (!button) {
    Log::Warning("ClickButton: \"" + std::string(path) + "\" has no engine.UI.Button");
    return false;
  }
  return ClickButton(button);
}

Component* HandlerAt(glm::vec2 screenPoint) { return HandlerOf(Raycast(screenPoint)); }

}  // namespace engine::ui
