/*
 * Labels one button of the category list and turns its press into a message for the components
 * above it. Setup stores the index that a later press sends; until Setup has run, a press would
 * send 0.
 */
#include "screens/CategoryButtonController.h"

#include "audio/ButtonSound.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::UI {

KV_DESCRIBE(CategoryButtonController, "Kelvora.UI.CategoryButtonController", engine::Component) {
  type.Field("categoryNameText", &CategoryButtonController::categoryNameText);
}

void CategoryButtonController::OnStart() {
  if (auto* button = GetComponent<engine::ui::Button>())
    button->onClick.Add([self = engine::Ref<CategoryButtonController>(this)] {
      if (self) self->OnButtonClick();
    });
}

void CategoryButtonController::Setup(const std::string& categoryName, int index) {
  index_ = index;
  // The index is stored ahead of this return, so a button without a label still selects its
  // category.
  if (!categoryNameText) return;
  auto* localization = Manager::KelvoManager::localizationManager();
  categoryNameText->text = localization ? localization->GetLocalizedValue(categoryName) : categoryName;
  if (localization) categoryNameText->font = localization->font();
}

void CategoryButtonController::OnButtonClick() {
  Audio::Click();
  gameObject()->SendMessageUpwards("SelectCategory", index_);
}

}  // namespace Kelvora::UI
