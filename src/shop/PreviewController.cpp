/*
 * Turns a picked item into the contents of the preview panel and wires its single button. A
 * selection notice stores the item and calls Rebuild, which clears the last item's widgets, places
 * new ones from templates, then picks price, action and button text by the item's kind and state.
 * A click runs the attached action; upgrading and unlocking then call Rebuild again, since level,
 * price or even the next action may have changed.
 */
#include "shop/PreviewController.h"

#include "audio/AudioPlayer.h"
#include "core/KelvoManager.h"
#include "engine/base/Format.h"
#include "engine/ui/Image.h"
#include "localization/LocalizationManager.h"
#include "shop/Copies.h"
#include "shop/Item.h"
#include "shop/ItemController.h"
#include "shop/ShopController.h"
#include "widgets/FillBar.h"
#include "widgets/UITools.h"

namespace Kelvora::Shop {

using Utils::UITools;

KV_DESCRIBE(PreviewController, "Kelvora.Shop.PreviewController", engine::Component) {
  type.Field("iconRoot", &PreviewController::iconRoot);
  type.Field("labelRoot", &PreviewController::labelRoot);
  type.Field("valueRoot", &PreviewController::valueRoot);
  type.Field("iconPrefab", &PreviewController::iconPrefab);
  type.Field("nameLabelPrefab", &PreviewController::nameLabelPrefab);
  type.Field("levelLabelPrefab", &PreviewController::levelLabelPrefab);
  type.Field("valueFillBarPrefab", &PreviewController::valueFillBarPrefab);
  type.Field("costGroup", &PreviewController::costGroup);
  type.Field("costLabel", &PreviewController::costLabel);
  type.Field("button", &PreviewController::button);
  type.Field("buttonLabel", &PreviewController::buttonLabel);
  type.Field("clipUpgrade", &PreviewController::clipUpgrade);
  type.Field("clipUnlock", &PreviewController::clipUnlock);
  type.Field("clipActivate", &PreviewController::clipActivate);
  type.Op("Activate", &PreviewController::Activate);
  type.Op("Upgrade", &PreviewController::Upgrade);
  type.Op("Unlock", &PreviewController::Unlock);
}

namespace {

template <class T>
T* Place(const std::shared_ptr<engine::Template>& prefab, engine::Transform* parent) {
  // Null when no copy was made or the copy holds no T, so callers test the result before filling
  // it.
  engine::GameObject* go = CopyAtOrigin(prefab, parent);
  return go ? go->GetComponentInChildren<T>() : nullptr;
}

std::string Localized(const std::string& key, const std::string& fallback) {
  auto* localization = Manager::KelvoManager::localizationManager();
  return localization ? localization->GetLocalizedValue(key) : fallback;
}

void PlaceLabel(const std::shared_ptr<engine::Template>& prefab, engine::Transform* parent, const std::string& key) {
  // The label's own text from the template is the fallback, so it stays when there is no
  // localization manager.
  if (auto* label = Place<engine::ui::Text>(prefab, parent)) label->text = Localized(key, label->text);
}

}  // namespace

void PreviewController::OnEnable() { Subscribe(ItemController::ItemSelected, &PreviewController::OnItemSelected); }

// A null item is accepted: Rebuild then leaves the lists empty and the button disabled.
void PreviewController::OnItemSelected(Item* selected) {
  item = selected;
  Rebuild();
}

void PreviewController::Rebuild() {
  // The price starts hidden and ShowPrice brings it back, so an item without a price does not keep
  // the last one's.
  if (auto* group = costGroup.get()) group->alpha = 0;
  if (auto* label = costLabel.get()) label->text.clear();

  UITools::RemoveChildrenByType<engine::ui::Image>(iconRoot.get());
  UITools::RemoveChildrenByType<engine::ui::Text>(labelRoot.get());
  // Values come in two kinds, a level text for upgradable items and fill bars for the others, so
  // both are removed whichever was shown before.
  UITools::RemoveChildrenByType<engine::ui::Text>(valueRoot.get());
  UITools::RemoveChildrenByType<UI::FillBar>(valueRoot.get());
  auto* upgradable = dynamic_cast<ItemUpgradable*>(item);
  auto* purchasable = dynamic_cast<ItemPurchasable*>(item);
  if (upgradable) {
    if (auto* icon = Place<engine::ui::Image>(iconPrefab, iconRoot.get())) icon->sprite = upgradable->sprite;
    PlaceLabel(nameLabelPrefab, labelRoot.get(), upgradable->id);
    // The level itself is the number shown: level 3 reads "+3%".
    if (auto* level = Place<engine::ui::Text>(levelLabelPrefab, valueRoot.get()))
      level->text = engine::Format("+{0:D}%", upgradable->level());
  } else if (item) {
    for (const Attribute& attribute : item->attributes) {
      if (auto* icon = Place<engine::ui::Image>(iconPrefab, iconRoot.get())) icon->sprite = attribute.sprite;
      PlaceLabel(nameLabelPrefab, labelRoot.get(), attribute.label);
      if (auto* bar = Place<UI::FillBar>(valueFillBarPrefab, valueRoot.get())) bar->SetValue(attribute.value);
    }
  }

  auto* b = button.get();
  if (!b) return;
  // Handlers add up, so without this a click would also run the actions attached for earlier
  // items.
  b->onClick.Clear();
  // Stays disabled unless a branch below calls Attach; an item already active, or a locked one
  // that cannot be bought, gets no action.
  b->SetEnabled(false);
  std::string key;
  // Upgradable items must be tested first: they always report unlocked, so the last branch would
  // offer to activate them.
  if (upgradable) {
    // Affordability only colours the price. The button is enabled either way, and a click without
    // enough currency ends in a toast.
    ShowPrice(upgradable->cost(), upgradable->EnoughCurrency());
    Attach(&PreviewController::Upgrade);
    key = "UPGRADE";
  } else if (purchasable && !purchasable->unlocked()) {
    ShowPrice(purchasable->cost, purchasable->EnoughCurrency());
    Attach(&PreviewController::Unlock);
    key = "UNLOCK";
  } else if (item && item->unlocked()) {
    if (item->active()) {
      key = "ACTIVATED";
    } else {
      Attach(&PreviewController::Activate);
      key = "ACTIVATE";
    }
  }
  if (auto* label = buttonLabel.get())
    if (auto* localization = Manager::KelvoManager::localizationManager()) label->text = localization->GetLocalizedValue(key);
}

// Needs a non-null `button`; Rebuild calls it only after checking that.
void PreviewController::Attach(void (PreviewController::*action)()) {
  // The handler holds a Ref and tests it at the click, so a button that outlives this panel does
  // not call into a destroyed object.
  engine::Ref<PreviewController> self = this;
  button->onClick.Add([self, action] {
    if (self) (self.get()->*action)();
  });
  button->SetEnabled(true);
}

void PreviewController::ShowPrice(int cost, bool affordable) {
  if (auto* group = costGroup.get()) group->alpha = 1;
  if (auto* label = costLabel.get()) {
    label->text = engine::Format("{0:N0}", cost);
    // White when affordable, red when not.
    label->color = affordable ? engine::Color{1, 1, 1, 1} : engine::Color{1, 0, 0, 1};
  }
}

void PreviewController::Play(const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* audio = Audio::AudioPlayer::instance(); audio && clip) audio->PlaySFX(clip, 1.f, false);
}

void PreviewController::Activate() {
  if (!item) return;
  Play(clipActivate);
  // The item raises its own update notices, through which list cells and the item previews learn
  // of the change.
  item->Activate();
}

void PreviewController::Upgrade() {
  auto* upgradable = dynamic_cast<ItemUpgradable*>(item);
  if (!upgradable) return;
  // The item decides at the click whether the balance suffices, so the colour drawn earlier does
  // not matter.
  if (upgradable->Upgrade()) Play(clipUpgrade);
  else ShopController::Toast("LOCALIZATION_KEY_NOT_ENOUGH_COIN");
  // Runs after failure too, which redraws the price against the current balance.
  Rebuild();
}

void PreviewController::Unlock() {
  auto* purchasable = dynamic_cast<ItemPurchasable*>(item);
  if (!purchasable) return;
  if (purchasable->Purchase()) Play(clipUnlock);
  else ShopController::Toast("LOCALIZATION_KEY_NOT_ENOUGH_COIN");
  // Once the item reports unlocked, this replaces the price and UNLOCK with the ACTIVATE or
  // ACTIVATED state.
  Rebuild();
}

}  // namespace Kelvora::Shop
