#include "shop/Item.h"

#include <cmath>
#include <limits>

#include "core/KelvoManager.h"
#include "persistence/GameSaveManager.h"
#include "shop/ShopManager.h"

const char* const engine::EnumNames<Kelvora::Shop::ItemPurchasable::Type>::names[] = {"UNUSED_0", "PURCHASE", nullptr};
const char* const engine::EnumNames<Kelvora::Shop::ItemUnlockable::Type>::names[] = {"PROGRESS", "STARS", "USER_PREF",
                                                                                     "LOGINS", nullptr};

namespace Kelvora::Shop {

using Manager::KelvoManager;

KV_DESCRIBE_RECORD(Attribute, "Kelvora.Shop.Attribute") {
  type.Field("sprite", &Attribute::sprite).Field("label", &Attribute::label).Field("value", &Attribute::value);
}

KV_DESCRIBE_RECORD(Item, "Kelvora.Shop.Item") {
  type.Field("id", &Item::id)
      .Field("defaultItem", &Item::defaultItem)
      .Field("sprite", &Item::sprite)
      .Field("attributes", &Item::attributes)
      .Field("itemPrefab", &Item::itemPrefab);
}

KV_DESCRIBE(ItemPurchasable, "Kelvora.Shop.ItemPurchasable", Item) {
  type.Field("type", &ItemPurchasable::type)
      .Field("currencyIndex", &ItemPurchasable::currencyIndex)
      .Field("cost", &ItemPurchasable::cost);
}

KV_DESCRIBE(ItemUnlockable, "Kelvora.Shop.ItemUnlockable", Item) {
  type.Field("type", &ItemUnlockable::type).Field("key", &ItemUnlockable::key).Field("threshold", &ItemUnlockable::threshold);
}

KV_DESCRIBE(ItemUpgradable, "Kelvora.Shop.ItemUpgradable", Item) {
  type.Field("currencyIndex", &ItemUpgradable::currencyIndex)
      .Field("basePrice", &ItemUpgradable::basePrice)
      .Field("scaleFactor", &ItemUpgradable::scaleFactor)
      .Field("growAmount", &ItemUpgradable::growAmount);
}

// --- Item

GameSave::ItemSave* Item::save() const {
  // The asset outlives save managers (and a manager may start over from a fresh record), so the
  // binding only counts while the record it was made from is still the live one.
  GameSave::GameSaveManager* owner = saveOwner_.get();
  if (!owner || owner->gameSave.get() != record_) return nullptr;
  return save_;
}

bool Item::active() const {
  auto* s = save();
  return s && s->active;
}

bool Item::unlocked() const {
  auto* s = save();
  return s && s->unlocked;
}

bool Item::notable() const {
  auto* s = save();
  return s && unlocked() && s->notable;
}

void Item::LoadSave() {
  GameSave::GameSaveManager* manager = KelvoManager::gameSaveManager();
  if (!manager || !manager->gameSave) {
    saveOwner_.reset();
    record_ = nullptr;
    save_ = nullptr;
    return;
  }
  saveOwner_ = manager;
  record_ = manager->gameSave.get();
  save_ = &manager->GetItemSave(id);
}

void Item::SetActive(bool value, bool autosave) {
  GameSave::ItemSave* s = save();
  if (!s || s->active == value) return;
  s->active = value;
  if (value) {
    s->unlocked = true;
    s->notable = false;
  }
  if (autosave) Save();
  NoticeUpdate();
}

void Item::SetEnable(bool value, bool autosave) {
  GameSave::ItemSave* s = save();
  if (!s || s->unlocked == value) return;
  s->unlocked = value;
  if (autosave) Save();
  NoticeUpdate();
}

void Item::SetNotable(bool value, bool autosave) {
  GameSave::ItemSave* s = save();
  if (!s || s->notable == value) return;
  s->notable = value;
  if (autosave) Save();
  NoticeUpdate();
}

void Item::Activate() {
  if (ShopManager* shop = KelvoManager::shopManager()) {
    if (Item* current = shop->FindActiveItem(category_)) current->SetActive(false, false);
  }
  SetActive(true, true);
}

void Item::NoticeUpdate() {
  if (!ItemUpdated.empty()) ItemUpdated.Invoke(this);
}

void Item::Save() {
  // A purchase stands even when storage is full; the next save that works writes it.
  if (auto* manager = KelvoManager::gameSaveManager()) manager->SaveDataOrKeep();
}

namespace {
bool Affords(int currencyIndex, int cost) {
  auto* central = KelvoManager::instance();
  return central && central->GetCurrency(currencyIndex) >= cost;
}
}  // namespace

// --- ItemPurchasable

bool ItemPurchasable::notable() const {
  auto* s = save();
  if (!s) return false;
  return unlocked() ? s->notable : EnoughCurrency();
}

bool ItemPurchasable::EnoughCurrency() const { return Affords(currencyIndex, cost); }

bool ItemPurchasable::Purchase() {
  // Unbound, the unlock could not be recorded: keep the player's money.
  if (!save() || !EnoughCurrency()) return false;
  KelvoManager::instance()->ConsumeCurrency(cost, currencyIndex);
  SetEnable(true, true);
  return true;
}

// --- ItemUnlockable

bool ItemUnlockable::unlocked() const {
  auto* saveManager = KelvoManager::gameSaveManager();
  if (!save() || !saveManager) return false;
  auto* central = KelvoManager::instance();
  switch (type) {
    case Type::PROGRESS:
      return central && threshold <= static_cast<float>(central->progress());
    case Type::STARS:
      return central && threshold <= static_cast<float>(central->stars());
    case Type::USER_PREF: {
      // A look, not a write: the key may be another part's (a level's result, where an entry
      // at 0 would open the level).
      const auto* pref = saveManager->FindUserPref(key);
      return (pref ? pref->value : 0.f) > threshold;
    }
    case Type::LOGINS:
      return threshold <= static_cast<float>(saveManager->GetPlayerLog().logTimes);
  }
  return false;
}

// --- ItemUpgradable

bool ItemUpgradable::notable() const { return EnoughCurrency(); }

int ItemUpgradable::level() const {
  auto* s = save();
  return s ? s->level : 0;
}

int ItemUpgradable::cost() const {
  const float l = static_cast<float>(level());
  const float price = (scaleFactor * l + static_cast<float>(growAmount)) * l + static_cast<float>(basePrice);
  // Out of int range (or not a number) the price is beyond any balance rather than undefined.
  if (!(price < 2147483648.0f)) return std::numeric_limits<int>::max();
  if (price <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(price));
}

bool ItemUpgradable::EnoughCurrency() const { return Affords(currencyIndex, cost()); }

bool ItemUpgradable::Upgrade() {
  GameSave::ItemSave* s = save();
  // Unbound, the new level could not be recorded: keep the player's money.
  if (!s || !EnoughCurrency()) return false;
  KelvoManager::instance()->ConsumeCurrency(cost(), currencyIndex);
  ++s->level;
  Save();
  NoticeUpdate();
  return true;
}

}  // namespace Kelvora::Shop
