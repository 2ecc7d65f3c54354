/*
 * Keeps the transform tree and works out world poses and rectangle layout from local values. World
 * matrices and rotations are recomputed on each call by walking up parent_, so nothing has to be
 * invalidated when an ancestor moves. Each link is stored twice, as the child's parent_ and as an
 * entry in the parent's child list, and SetParent changes both together. Rectangles are likewise
 * resolved from the parent's rectangle on demand.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/base/SlabPool.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
void DescribeTransform(TypeBuilder<Transform>& type) {
  type.Field("localPosition", &Transform::localPosition);
  type.Field("localScale", &Transform::localScale);
}
void DescribeRect(TypeBuilder<RectTransform>& type) {
  type.Field("anchoredPosition", &RectTransform::anchoredPosition);
  type.Field("anchorMin", &RectTransform::anchorMin);
  type.Field("anchorMax", &RectTransform::anchorMax);
  type.Field("pivot", &RectTransform::pivot);
  // Goes through the setter rather than the field, so that a write made this way also notifies the
  // components.
  type.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
}
}  // namespace

TypeInfo& Transform::StaticType() {
  static TypeInfo& info = DefineType<Transform, Component>("engine.Transform", &DescribeTransform);
  return info;
}

TypeInfo& RectTransform::StaticType() {
  static TypeInfo& info = DefineType<RectTransform, Transform>("engine.RectTransform", &DescribeRect);
  return info;
}

// Runs both StaticType functions during static initialisation, so the types are defined before
// anything asks for them.
[[maybe_unused]] static const bool g_transformTypes = (Transform::StaticType(), RectTransform::StaticType(), true);

Transform::Transform() = default;

namespace {
SlabPool& TransformPool() {
  // 64 KB slabs. Never destroyed: transforms may outlive static destruction.
  static SlabPool* pool = new SlabPool(sizeof(Transform), 65536 / sizeof(Transform));
  return *pool;
}
}  // namespace

void* Transform::operator new(size_t size) { return AllocateFrom(TransformPool(), size); }

void Transform::operator delete(void* p, size_t size) { FreeTo(TransformPool(), p, size); }

const std::vector<Transform*>& Transform::NoChildren() {
  static const std::vector<Transform*> none;
  return none;
}

// The list is allocated on first use, so a transform that never had children holds only a null
// pointer.
std::vector<Transform*>& Transform::OwnChildren() {
  if (!children_) children_ = std::make_unique<std::vector<Transform*>>();
  return *children_;
}

glm::mat4 Transform::localToWorldMatrix() const {
  // Translation times rotation times scale, built directly: the same numbers without two
  // full matrix products.
  glm::mat4 m = glm::mat4_cast(localRotation);
  m[0] *= localScale.x;
  m[1] *= localScale.y;
  m[2] *= localScale.z;
  m[3] = glm::vec4(localPosition, 1.f);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

// Requires a parent. The w of 1 makes the parent's translation count.
glm::vec3 Transform::PositionUnderParent() const {
  return glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition, 1.f));
}

// Requires a parent whose matrix can be inverted, so no scale of zero along the chain.
void Transform::SetPositionUnderParent(const glm::vec3& world) {
  localPosition = glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(world, 1.f));
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = glm::quat(glm::radians(degrees)); }

void Transform::Translate(const glm::vec3& delta) { SetPosition(position() + delta); }

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("cannot parent \"" + gameObject()->name() + "\" under its own descendant \"" +
               parent->gameObject()->name() + "\"");
    return;
  }
  // The world pose must be read before parent_ changes, because both getters go through it.
  glm::vec3 world = position();
  glm::quat worldRot = rotation();
  if (parent_) std::erase(parent_->OwnChildren(), this);
  parent_ = parent;
  if (parent_) parent_->OwnChildren().push_back(this);
  if (worldPositionStays) {
    // Only position and rotation are preserved; localScale is untouched, so the world size can
    // change under a scaled parent.
    SetPosition(world);
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot;
  }
  if (parent_) gameObject()->sceneId_ = parent_->gameObject()->sceneId_;
  gameObject()->RefreshActive(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? (*children_)[static_cast<size_t>(index)] : nullptr;
}

// Each path part takes the first child of that name and never goes back: with two children "A",
// "A/B" looks for B only under the first. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children())
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->OwnChildren();
  std::erase(list, this);
  // Clamped after the removal, so the upper bound is the end of the list: of three siblings two
  // remain, and index 5 becomes 2, which appends.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void RectTransform::SetSizeDelta(const glm::vec2& size) {
  if (size == sizeDelta_) return;
  sizeDelta_ = size;
  auto* go = gameObject();
  if (!go) return;
  // The size is stored before the hooks run, so they read the new value. Indexing with a fresh
  // size each turn tolerates a hook that adds components.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->isActiveAndEnabled()) c->OnRectTransformDimensionsChange();
  }
}

Rect RectTransform::parentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent_)) return p->rect();
  return {};
}

// The result is relative to the pivot, whose place in the parent comes back separately. With a
// parent spanning 0 to 800, anchors 0.25 and 0.75, sizeDelta 20, pivot 0.5 and no offset, lo is
// 200, hi 600, the size 420, the pivot at 400 and own.x -210.
void RectTransform::Layout(const Rect& parent, Rect& own, glm::vec2& pivotInParent) const {
  const glm::vec2 lo = parent.min() + parent.size() * anchorMin;
  const glm::vec2 hi = parent.min() + parent.size() * anchorMax;
  const glm::vec2 size = (hi - lo) + sizeDelta_;
  pivotInParent = lo + (hi - lo) * pivot + anchoredPosition;
  own = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
  Rect own;
  glm::vec2 at;
  Layout(parentRect(), own, at);
  return own;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  const Rect p = parentRect();
  // Solves Layout's size for sizeDelta: a parent 800 wide with anchors 0.25 and 0.75 spans 400, so
  // asking for 420 stores 20.
  const float span = (axis == 0 ? p.width : p.height) * (anchorMax[axis] - anchorMin[axis]);
  glm::vec2 next = sizeDelta_;
  next[axis] = size - span;
  SetSizeDelta(next);
}

}  // namespace engine
