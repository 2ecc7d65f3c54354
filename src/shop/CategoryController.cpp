/*
 * Runs one shop tab: Setup binds it to a category and fills in icon and texts, and a press is
 * passed to the ShopController above. Select leaves the tab's own state alone; SetSelected and
 * SetUnselected change it. The category is kept by pointer, so it must outlive its use here.
 */
#include "shop/CategoryController.h"

#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationManager.h"
#include "shop/ItemCategory.h"
#include "shop/ShopController.h"

namespace Kelvora::Shop {

KV_DESCRIBE(CategoryController, "Kelvora.Shop.CategoryController", engine::Component) {
  type.Field("image", &CategoryController::image);
  type.Field("button", &CategoryController::button);
  type.Field("selectMark", &CategoryController::selectMark);
  type.Field("notableMark", &CategoryController::notableMark);
  type.Op("Select", &CategoryController::Select);
  type.Op("SetSelected", &CategoryController::SetSelected);
  type.Op("SetUnselected", &CategoryController::SetUnselected);
}

void CategoryController::OnStart() { shopController = GetComponentInParent<ShopController>(); }

void CategoryController::Setup(const ItemCategory& category) {
  category_ = &category;
  if (auto* icon = image.get()) icon->sprite = category.sprite;
  // Without a localization manager the texts keep what they showed before.
  if (auto* localization = Manager::KelvoManager::localizationManager())
    for (auto* label : gameObject()->GetComponentsInChildren<engine::ui::Text>(true))
      label->text = localization->GetLocalizedValue(category.name);
  // A tab set up again may still be selected from before; UpdateState draws from this flag, so it
  // is reset first.
  selected = false;
  UpdateState();
}

void CategoryController::UpdateState() {
  if (selected) SetSelected();
  else SetUnselected();
  if (auto* mark = notableMark.get()) mark->SetActive(category_ && category_->notable());
}

void CategoryController::SetSelected() {
  selected = true;
  if (auto* mark = selectMark.get()) mark->SetActive(true);
  // With its button disabled, the chosen tab cannot be pressed to select the same category again.
  if (auto* b = button.get()) b->SetEnabled(false);
}

void CategoryController::SetUnselected() {
  selected = false;
  if (auto* mark = selectMark.get()) mark->SetActive(false);
  if (auto* b = button.get()) b->SetEnabled(true);
}

void CategoryController::Select() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  if (auto* shop = shopController.get()) shop->SelectCategory(this);
}

}  // namespace Kelvora::Shop
