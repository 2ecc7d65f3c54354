#pragma once
#include <string>

#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"

namespace Kelvora::UI {

/// One category of the category list; a press sends "SelectCategory" with its index up the
/// hierarchy, to the menu above it.
class CategoryButtonController : public engine::Component {
  KV_COMPONENT(CategoryButtonController)
 public:
  engine::Ref<engine::ui::Text> categoryNameText;

  void OnStart() override;
  /// `categoryName` is a localization key; shown as it stands without a localization manager.
  virtual void Setup(const std::string& categoryName, int index);

  int index() const { return index_; }

 private:
  void OnButtonClick();
  int index_ = 0;
};

}  // namespace Kelvora::UI
