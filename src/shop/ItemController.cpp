#include "shop/ItemController.h"

#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "localization/LocalizationManager.h"
#include "shop/Item.h"
#include "shop/ItemTint.h"
#include "shop/ShopController.h"

namespace Kelvora::Shop {

KV_DESCRIBE(ItemController, "Kelvora.Shop.ItemController", engine::Component) {
  type.Field("icon", &ItemController::icon);
  type.Field("activeMark", &ItemController::activeMark);
  type.Field("lockedMark", &ItemController::lockedMark);
  type.Field("notableMark", &ItemController::notableMark);
  type.Field("levelLabel", &ItemController::levelLabel);
  type.Field("nameLabel", &ItemController::nameLabel);
  type.Op("Select", &ItemController::Select);
  type.Op("Activate", &ItemController::Activate);
  type.Op("Deactivate", &ItemController::Deactivate);
}

void ItemController::OnCreate() { shopController = GetComponentInParent<ShopController>(); }

void ItemController::OnEnable() {
  Subscribe(Item::ItemUpdated, &ItemController::OnItemUpdated);
  Subscribe(ItemSelected, &ItemController::OnItemSelected);
  UpdateState();
}

void ItemController::Setup(Item* item) {
  item_ = item;
  if (!item) return;
  if (auto* image = icon.get()) {
    image->sprite = item->sprite;
    // An item without a picture of its own shows a plain icon: the colour it gives the cannon
    // or bots tells such items apart. A picture is shown as drawn.
    const bool plain = !item->sprite || !item->sprite->texture;
    if (auto color = ItemTint::ColorOf(*item); color && plain) image->color = *color;
  }
  if (auto* label = nameLabel.get())
    if (auto* localization = Manager::KelvoManager::localizationManager())
      label->text = localization->GetLocalizedValue(item->id);
  UpdateState();
}

void ItemController::UpdateState() {
  if (!item_) return;
  if (auto* mark = activeMark.get()) mark->SetActive(picked_ || item_->active());
  // The list shows every item as open; the preview tells what a locked one costs.
  if (auto* mark = lockedMark.get()) mark->SetActive(false);
  if (auto* label = levelLabel.get())
    if (auto* localization = Manager::KelvoManager::localizationManager()) {
      auto* upgradable = dynamic_cast<ItemUpgradable*>(item_);
      try {
        label->text = upgradable ? engine::Format(localization->GetLocalizedValue("ITEM_LEVEL"), upgradable->level()) : "";
      } catch (const engine::FormatError& e) {
        engine::Log::Error(std::string("ItemController: the text of ITEM_LEVEL cannot show a level: ") + e.what());
      }
    }
  if (auto* mark = notableMark.get()) mark->SetActive(item_->notable());
}

void ItemController::OnItemUpdated(Item* item) {
  if (item && item_ && item->id == item_->id) UpdateState();
}

// The mark of an earlier pick goes back to telling whether its item is in use.
void ItemController::OnItemSelected(Item* item) {
  if (item == item_ || !picked_) return;
  picked_ = false;
  UpdateState();
}

void ItemController::Select() {
  if (auto* audio = Audio::AudioPlayer::instance()) audio->PlaySFX(1.f);
  if (auto* shop = shopController.get())
    if (item_) shop->ActivateItem(item_);
}

void ItemController::Activate() {
  picked_ = true;
  if (auto* mark = activeMark.get()) mark->SetActive(true);
  if (!item_) return;
  item_->SetNotable(false, false);
  ItemSelected.Invoke(item_);
}

void ItemController::Deactivate() {
  picked_ = false;
  if (auto* mark = activeMark.get()) mark->SetActive(false);
}

}  // namespace Kelvora::Shop
