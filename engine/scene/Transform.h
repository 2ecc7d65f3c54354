#pragma once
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

  Transform* parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world position is kept. Null makes it a root.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  /// Finds a descendant by "a/b/c" path of names.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  Transform* root();

  glm::vec3 localPosition{0.f};
  glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 localScale{1.f};

  glm::mat4 localToWorldMatrix() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  glm::vec3 localEulerAngles() const;  // degrees
  void SetLocalEulerAngles(const glm::vec3& degrees);
  void Translate(const glm::vec3& delta);  // in world space
  bool IsChildOf(const Transform* other) const;

 protected:
  friend class GameObject;
  friend class Runtime;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

/// A transform for UI: placed by anchors, pivot, anchored position and size inside its parent.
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

 private:
  glm::vec2 sizeDelta_{100.f};
};

}  // namespace engine
