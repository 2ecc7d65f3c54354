#pragma once
#include <memory>

#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::UI {

/// Fills the category list with one button per category of the settings. SetCategory is bound
/// in the scene (for example to the opening of the category canvas).
class CategoryController : public engine::Component {
  KV_COMPONENT(CategoryController)
 public:
  engine::Ref<engine::Transform> categoryRoot;
  /// Carries a CategoryButtonController.
  std::shared_ptr<engine::Template> categoryButtonPrefab;

  void SetCategory();
};

}  // namespace Kelvora::UI
