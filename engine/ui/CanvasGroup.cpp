/*
 * Folds canvas groups from the top of the hierarchy down into one state. CombinedGroups makes the
 * whole walk for one object, while ApplyGroups is a single step of it, usable by code that is
 * already descending the tree.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/scene/GameObject.h"

namespace engine::ui {

KV_DESCRIBE(CanvasGroup, "engine.UI.CanvasGroup", Component) {
  type.Field("alpha", &CanvasGroup::alpha);
  type.Field("interactable", &CanvasGroup::interactable);
  type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState ApplyGroups(const GameObject* object, GroupState above) {
  for (auto& c : object->components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    // Resets before this group's own values go in, so 0.5 above and 0.8 here give 0.8, not 0.4.
    if (g->ignoreParentGroups) above = GroupState{};
    above.alpha *= g->alpha;
    above.interactable = above.interactable && g->interactable;
    above.blocksRaycasts = above.blocksRaycasts && g->blocksRaycasts;
  }
  return above;
}

GroupState CombinedGroups(const GameObject* object) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = object->transform(); t; t = t->parent()) chain.push_back(t->gameObject());
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = ApplyGroups(*it, state);
  return state;
}

}  // namespace engine::ui
