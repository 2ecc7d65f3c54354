#pragma once
#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Alpha and input switches for an object and everything below it. Nested groups combine:
/// alphas multiply, and input passes only where every group lets it, up to a group that ignores
/// its parents.
class CanvasGroup : public Component {
  KV_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  /// Buttons and sliders below take clicks.
  bool interactable = true;
  /// Pictures and texts below catch the pointer; when off the pointer passes through them.
  bool blocksRaycasts = true;
  /// Start afresh here instead of combining with the groups above.
  bool ignoreParentGroups = false;
};

/// The combined effect of the enabled groups on an object and its ancestors.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState CombinedGroups(const GameObject* object);
/// Folds the enabled groups of `object` itself into `above` (the state of its parent).
GroupState ApplyGroups(const GameObject* object, GroupState above);

}  // namespace engine::ui
