#pragma once
#include <memory>

#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::UI {

/// Fills the level list with one button per level of the current category: completed levels and
/// the first one not completed can be chosen, the rest are locked. SetList is bound in the scene.
class ListController : public engine::Component {
  KV_COMPONENT(ListController)
 public:
  engine::Ref<engine::Transform> listRoot;
  /// Carries a LevelButtonController.
  std::shared_ptr<engine::Template> levelButtonPrefab;

  void SetList();
};

}  // namespace Kelvora::UI
