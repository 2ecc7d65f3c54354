#pragma once
#include "engine/reflect/Type.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Utils {

struct UITools {
  /// Destroys (at the end of the frame) the object of every active component of `type` in
  /// `root` and its descendants, `root` itself included: generated lists are cleared this way
  /// before they are filled again.
  static void RemoveChildrenByType(engine::Transform* root, const engine::TypeInfo& type);
  template <class T>
  static void RemoveChildrenByType(engine::Transform* root) {
    RemoveChildrenByType(root, T::StaticType());
  }

  /// The first T in `go` or its descendants (depth first) whose objects are active themselves.
  /// Unlike GetComponentInChildren it also works in a creation or enable step, which runs before
  /// the children are marked active in the hierarchy.
  template <class T>
  static T* FindInChildren(const engine::GameObject* go) {
    if (!go || !go->activeSelf()) return nullptr;
    if (T* c = go->GetComponent<T>()) return c;
    for (engine::Transform* child : go->transform()->children())
      if (T* c = FindInChildren<T>(child->gameObject())) return c;
    return nullptr;
  }
};

}  // namespace Kelvora::Utils
