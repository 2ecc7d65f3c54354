/*
 * Turns the rects under root canvases into elements with a screen matrix, screen bounds and
 * combined group state. CollectElements gathers them by descending through Visit; Locate finds a
 * single one by climbing to its root canvas and replaying the same steps downwards. Both sync the
 * canvas before reading its rect, and a change to one walk belongs in the other too.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Runtime.h"

namespace engine::ui {

namespace {

// Moves the rect's minimum corner to screen (0, 0) while scaling: with own.x = -270 and s = 2, x =
// -270 maps to 0 and x = 270 to 1080.
glm::mat3 RootMap(Canvas& canvas, const Rect& own) {
  const float s = canvas.scaleFactor > 0 ? canvas.scaleFactor : 1.f;
  glm::mat3 m(1.f);
  m[0][0] = m[1][1] = s;
  m[2] = glm::vec3(-own.x * s, -own.y * s, 1.f);
  return m;
}

// The child's space to its parent's: scale, then the rotation seen from the front, then the pivot.
glm::mat3 LocalMap(const RectTransform& rt, glm::vec2 pivotInParent) {
  const glm::mat3 r = glm::mat3_cast(rt.localRotation);
  glm::mat3 m(1.f);
  // glm stores columns, so r[0] and r[1] are the rotated x and y axes. Dropping their z flattens
  // the rect: a 60 degree turn about y halves its width.
  m[0] = glm::vec3(r[0][0] * rt.localScale.x, r[0][1] * rt.localScale.x, 0.f);
  m[1] = glm::vec3(r[1][0] * rt.localScale.y, r[1][1] * rt.localScale.y, 0.f);
  m[2] = glm::vec3(pivotInParent, 1.f);
  return m;
}

// Takes all four corners, since under rotation any of them can be the extreme: a 100x100 square
// turned 45 degrees has bounds about 141 wide.
Rect Bounds(const glm::mat3& m, const Rect& r) {
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (glm::vec2 c : {r.min(), glm::vec2(r.x + r.width, r.y), r.max(), glm::vec2(r.x, r.y + r.height)}) {
    const glm::vec2 p = glm::vec2(m * glm::vec3(c, 1.f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Element Make(GameObject* go, RectTransform* rt, Canvas* canvas, const Rect& own, const glm::mat3& map, GroupState groups) {
  Element e;
  e.object = go;
  e.rect = rt;
  e.canvas = canvas;
  e.local = own;
  e.toScreen = map;
  e.screen = Bounds(map, own);
  e.groups = groups;
  return e;
}

void Visit(RectTransform* rt, Canvas* canvas, const Rect& parent, const glm::mat3& parentMap, GroupState groups,
           std::vector<Element>& out) {
  Rect own;
  glm::vec2 at;
  rt->Layout(parent, own, at);
  // The parent's map stands on the left, so a point goes through the child's own map first.
  const glm::mat3 map = parentMap * LocalMap(*rt, at);
  groups = ApplyGroups(rt->gameObject(), groups);
  // Added before the recursion, so a parent precedes its descendants in the list.
  out.push_back(Make(rt->gameObject(), rt, canvas, own, map, groups));
  for (Transform* child : rt->children())
    if (auto* crt = dynamic_cast<RectTransform*>(child); crt && crt->gameObject()->activeInHierarchy())
      Visit(crt, canvas, own, map, groups, out);
}

}  // namespace

bool Element::Contains(glm::vec2 p) const {
  // A rect scaled to zero on an axis has no inverse map, so it contains no point. Otherwise the
  // point is tested in local space, which is exact for rotated rects where the screen bounds are
  // too large.
  const float det = glm::determinant(glm::mat2(toScreen));
  if (det == 0) return false;
  const glm::vec2 q = glm::vec2(glm::inverse(toScreen) * glm::vec3(p, 1.f));
  return local.Contains(q);
}

glm::vec2 Element::center() const { return glm::vec2(toScreen * glm::vec3(local.center(), 1.f)); }

Canvas* RootCanvasOf(const GameObject* object) {
  Canvas* root = nullptr;
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

std::optional<Element> Locate(const RectTransform* target) {
  if (!target) return std::nullopt;
  Canvas* canvas = RootCanvasOf(target->gameObject());
  if (!canvas) return std::nullopt;
  auto* rootRt = canvas->gameObject()->rectTransform();
  if (!rootRt) return std::nullopt;
  canvas->SyncToScreen();
  std::vector<RectTransform*> chain;  // target up to (not including) the root canvas
  for (const Transform* t = target; t != rootRt; t = t->parent()) {
    auto* rt = dynamic_cast<RectTransform*>(const_cast<Transform*>(t));
    // A plain Transform between the target and the canvas breaks the chain of rects, so there is
    // no result; Visit does not descend through one either.
    if (!rt || !t->parent()) return std::nullopt;
    chain.push_back(rt);
  }
  Rect own = rootRt->rect();
  glm::mat3 map = RootMap(*canvas, own);
  GroupState groups = CombinedGroups(canvas->gameObject());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Layout reads the parent's rect while filling the child's, so the two need separate variables
    // until the step is done.
    Rect next;
    glm::vec2 at;
    (*it)->Layout(own, next, at);
    map = map * LocalMap(**it, at);
    own = next;
    groups = ApplyGroups((*it)->gameObject(), groups);
  }
  return Make(target->gameObject(), const_cast<RectTransform*>(target), canvas, own, map, groups);
}

std::optional<Rect> ScreenRect(const RectTransform* rt) {
  auto e = Locate(rt);
  if (!e) return std::nullopt;
  return e->screen;
}

void CollectElements(std::vector<Element>& out) {
  out.clear();
  std::vector<Canvas*> roots;
  for (Canvas* c : GameObject::FindObjectsOfType<Canvas>())
    if (c->enabled() && c->gameObject()->rectTransform() && c->isRootCanvas()) roots.push_back(c);
  // Ascending order puts higher canvases later in the list; the stable sort leaves equal ones in
  // the order they were found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* canvas : roots) {
    canvas->SyncToScreen();
    RectTransform* rt = canvas->gameObject()->rectTransform();
    const Rect own = rt->rect();
    const glm::mat3 map = RootMap(*canvas, own);
    // Already includes the canvas object's own groups, so the walk starts at its children;
    // visiting the canvas itself would multiply its alpha in twice.
    const GroupState groups = CombinedGroups(canvas->gameObject());
    out.push_back(Make(canvas->gameObject(), rt, canvas, own, map, groups));
    for (Transform* child : rt->children())
      if (auto* crt = dynamic_cast<RectTransform*>(child); crt && crt->gameObject()->activeInHierarchy())
        Visit(crt, canvas, own, map, groups, out);
  }
}

}  // namespace engine::ui
