#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/base/Texture.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::GameSave {
class GameSaveManager;
class GameSave;
struct ItemSave;
}  // namespace Kelvora::GameSave

namespace Kelvora::Shop {

/// One line of an item's preview: icon, localization key of its name, bar fill from 0 to 1.
struct Attribute {
  KV_RECORD(Attribute)
  std::shared_ptr<engine::Sprite> sprite;
  std::string label;
  float value = 0;
};

/// A shop item: a content asset under content/shop/ whose lasting state is the save's record for
/// its id. The asset is shared and long-lived; the shop manager binds its save and category at
/// start. Unbound, it reports not active, not unlocked, not notable and its changes do nothing.
class Item {
  KV_RECORD(Item)
 public:
  virtual ~Item() = default;
  /// The described kind of this item (the "$type" its file names).
  virtual const engine::TypeInfo& GetType() const { return StaticType(); }

  /// Raised after any change of an item's state, with the item; listeners compare ids or categories.
  static inline engine::Event<Item*> ItemUpdated;

  // Content fields.
  std::string id;  // the save record's key and the localization key of the name
  bool defaultItem = false;
  std::shared_ptr<engine::Sprite> sprite;
  std::vector<Attribute> attributes;
  std::shared_ptr<engine::Template> itemPrefab;  // what previews copy to show the item

  /// The bound record, or none before binding or once its save manager or record is gone.
  GameSave::ItemSave* save() const;
  /// Name of the category the item belongs to; empty before the shop manager has started.
  const std::string& category() const { return category_; }
  void SetCategory(std::string name) { category_ = std::move(name); }

  bool active() const;
  virtual bool unlocked() const;
  virtual bool notable() const;

  /// Binds `save` to the save manager's record for `id`, made there if missing; without a save
  /// manager the item stays unbound.
  virtual void LoadSave();
  /// Each changes one saved flag; the same value does nothing (no save, no notice). Activating
  /// also unlocks and clears notable. `autosave` writes the save file after the change.
  virtual void SetActive(bool active, bool autosave);
  virtual void SetEnable(bool enable, bool autosave);
  virtual void SetNotable(bool notable, bool autosave);
  /// Makes this the active item of its category: the active one is deactivated without save,
  /// then this one is activated with save (so activating the active item notifies twice).
  void Activate();

 protected:
  virtual void NoticeUpdate();
  /// Writes the save file when a save manager exists.
  static void Save();

 private:
  std::string category_;
  engine::Ref<GameSave::GameSaveManager> saveOwner_;
  const GameSave::GameSave* record_ = nullptr;
  GameSave::ItemSave* save_ = nullptr;
};

/// An item bought once with in-game currency.
class ItemPurchasable : public Item {
  KV_RECORD(ItemPurchasable)
 public:
  enum class Type : int32_t { PURCHASE = 1 };
  const engine::TypeInfo& GetType() const override { return StaticType(); }

  Type type = Type::PURCHASE;
  int currencyIndex = 0;
  int cost = 0;

  /// While locked, notable means affordable.
  bool notable() const override;
  /// The central manager exists and the balance of `currencyIndex` is at least `cost`.
  bool EnoughCurrency() const;
  /// Spends `cost` and unlocks with save; false, changing nothing, when the player cannot afford it.
  bool Purchase();
};

/// An item unlocked by a measure reaching a threshold; its saved unlocked flag is not consulted.
class ItemUnlockable : public Item {
  KV_RECORD(ItemUnlockable)
 public:
  enum class Type : int32_t { PROGRESS = 0, STARS = 1, USER_PREF = 2, LOGINS = 3 };
  const engine::TypeInfo& GetType() const override { return StaticType(); }

  Type type = Type::PROGRESS;
  std::string key;  // the save's user preference for USER_PREF
  float threshold = 0;

  /// PROGRESS, STARS and LOGINS unlock at equality; USER_PREF only strictly above the threshold.
  bool unlocked() const override;
};

/// An item upgraded level by level at a rising price; always unlocked.
class ItemUpgradable : public Item {
  KV_RECORD(ItemUpgradable)
 public:
  const engine::TypeInfo& GetType() const override { return StaticType(); }

  int currencyIndex = 0;
  int basePrice = 0;
  float scaleFactor = 0;
  int growAmount = 0;

  bool unlocked() const override { return true; }
  /// Whether the next upgrade is affordable.
  bool notable() const override;
  /// The saved level; 0 unbound.
  int level() const;
  /// (scaleFactor * L + growAmount) * L + basePrice in 32-bit float for the saved level L,
  /// truncated toward zero.
  virtual int cost() const;
  bool EnoughCurrency() const;
  /// Spends `cost`, adds a level, saves and notifies; false when the player cannot afford it.
  bool Upgrade();
};

}  // namespace Kelvora::Shop

template <>
struct engine::EnumNames<Kelvora::Shop::ItemPurchasable::Type> {
  static const char* const names[];
};
template <>
struct engine::EnumNames<Kelvora::Shop::ItemUnlockable::Type> {
  static const char* const names[];
};
