#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Position, rotation and scale relative to the parent, and the ordered children.
class Transform : public Component {
 public:
  Transform();
  static TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  // Transforms (not rect ones) come from a pool of their own, side by side in the order made: the
  // passes over a crowd read its bots' transforms in that order.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  Transform* parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world position is kept. Null makes it a root.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_ ? *children_ : NoChildren(); }
  int childCount() const { return children_ ? static_cast<int>(children_->size()) : 0; }
  Transform* GetChild(int index) const;
  /// Finds a descendant by "a/b/c" path of names.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  Transform* root();

 protected:
  // Ahead of the placement: the passes over a crowd read the parent with the position and scale.
  Transform* parent_ = nullptr;

 public:
  glm::vec3 localPosition{0.f};
  glm::vec3 localScale{1.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};

  glm::mat4 localToWorldMatrix() const;
  // Inline for roots (a crowd's bots): the agents' walk reads and writes them every frame.
  glm::vec3 position() const { return parent_ ? PositionUnderParent() : localPosition; }
  void SetPosition(const glm::vec3& world) {
    if (parent_) SetPositionUnderParent(world);
    else localPosition = world;
  }
  glm::quat rotation() const;
  glm::vec3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);
  void Translate(const glm::vec3& delta);  // in world space
  bool IsChildOf(const Transform* other) const;

 protected:
  friend class GameObject;
  friend class Runtime;
  glm::vec3 PositionUnderParent() const;
  void SetPositionUnderParent(const glm::vec3& world);
  static const std::vector<Transform*>& NoChildren();
  std::vector<Transform*>& OwnChildren();
  // Made with the first child: most objects (a crowd's bots) have none.
  std::unique_ptr<std::vector<Transform*>> children_;
};

/// An axis-aligned rectangle: lower-left corner (y grows upwards) and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
  /// Edges included.
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

/// A transform for UI: placed by anchors, pivot, anchored position and size inside its parent.
///
/// The anchors are fractions of the parent's rectangle; with both equal the size is sizeDelta,
/// otherwise the anchored span plus sizeDelta. The pivot (a fraction of its own rectangle) sits
/// at the anchors' point (interpolated by the pivot) plus anchoredPosition, and is the origin of
/// its own space; localScale scales about it. localPosition takes no part in this layout. A rect
/// whose parent is not a rect lays out in a parent of size zero; a root canvas is sized to the
/// screen by engine::ui.
class RectTransform : public Transform {
 public:
  static TypeInfo& StaticType();
  const TypeInfo& GetType() const override { return StaticType(); }

  glm::vec2 anchoredPosition{0.f};
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};

  glm::vec2 sizeDelta() const { return sizeDelta_; }
  /// Changes the size and tells the object's components (OnRectTransformDimensionsChange).
  void SetSizeDelta(const glm::vec2& size);

  /// Its rectangle in its own space (the pivot at the origin), in its parent's units.
  Rect rect() const;
  /// The parent's rectangle in the parent's own space; zero-sized when the parent is not a rect.
  Rect parentRect() const;
  /// Lays out inside `parent` (a rectangle in the parent's space): its own rectangle (pivot at
  /// the origin) and where its pivot lands in the parent's space.
  void Layout(const Rect& parent, Rect& own, glm::vec2& pivotInParent) const;
  /// Sets the size along x (axis 0) or y (axis 1) so that rect() has `size`, keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

 private:
  glm::vec2 sizeDelta_{100.f};
};

}  // namespace engine
