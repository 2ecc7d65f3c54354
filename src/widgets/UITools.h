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
};

}  // namespace Kelvora::Utils
