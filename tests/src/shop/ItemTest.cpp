/*
 * Drives shop items through a booted game and checks three results of each action: the state in
 * memory, the notices raised and the contents of the save file. Tests first build items and add
 * them as categories to the shared settings, then boot, because items have no bound save record
 * until the shop manager starts. The fixture's notice list and save counter are reset after
 * booting, so the expected numbers cover only the test's own actions. Balances and preferences are
 * set through the central manager, which the items consult when asked.
 */
#include "shop/Item.h"

#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/testing/World.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSaveManager.h"
#include "shop/ShopManager.h"

namespace {

using engine::GameObject;
using Kelvora::GameSave::GameSaveManager;
using Kelvora::GameSave::ItemSave;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;
using namespace Kelvora::Shop;

// T picks the kind of item and falls back to a plain Item. The result is unbound: its flags read
// false and its setters do nothing until the shop starts.
template <class T = Item>
std::shared_ptr<T> MakeItem(std::string id, bool defaultItem = false) {
  auto item = std::make_shared<T>();
  item->id = std::move(id);
  item->defaultItem = defaultItem;
  return item;
}

// A central manager with the given shop, booted into an empty menu scene; counts item notices
// and save writes.
class ShopTest : public ::testing::Test {
 protected:
  // Only registers the scenes and listeners. Nothing is loaded yet, so a test can still fill the
  // settings, or write an earlier save file, before the game starts.
  void SetUp() override {
    settings = std::make_shared<GameSettings>();
    settings->currencies.resize(2);
    world.runtime().scenes().SetBuildList({
        {"Start",
         [this] {
           auto* go = GameObject::Create("KelvoManager");
           go->SetActive(false);
           go->AddComponent<KelvoManager>()->gameSettings = settings;
           go->SetActive(true);
         }},
        {"Main", [] {}},
    });
    Item::ItemUpdated.Add([this](Item* item) { notices.push_back(item); });
    GameSaveManager::OnDataSaved.Add([this] { ++saves; });
  }

  // The fold pushes the items in argument order. That order matters, because the last default in a
  // category is the one activated at the first start.
  template <class... I>
  void AddCategory(std::string name, std::shared_ptr<I>... items) {
    ItemCategory c;
    c.name = std::move(name);
    (c.items.push_back(items), ...);
    settings->shopItems.push_back(std::move(c));
  }
  // Two frames are needed: after the first the shop manager exists but has not started, and the
  // second binds the items and activates the defaults. Notices and saves from that startup are
  // then discarded.
  void Boot() {
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    ASSERT_NE(KelvoManager::shopManager(), nullptr);
    notices.clear();
    saves = 0;
  }
  ShopManager& shop() { return *KelvoManager::shopManager(); }
  KelvoManager& central() { return *KelvoManager::instance(); }
  // Currency can only be changed here by a difference, so going from 119 to 120 passes 1. Setting
  // a balance is expected to leave the save counter alone, as the purchase test relies on.
  void SetBalance(int amount, int index = 0) { central().UpdateCurrency(amount - central().GetCurrency(index), index); }
  // The item's record as the save file holds it.
  ItemSave OnDisk(const std::string& id) {
    // Loads into a fresh object, so changes that exist only in memory cannot show up in the
    // result.
    Kelvora::GameSave::GameSave back;
    EXPECT_TRUE(Kelvora::GameSave::EncryptedJsonSaver().Load(back));
    const ItemSave* found = back.itemDictionary.Find(id);
    // An item missing from the file yields a new default record, so callers cannot tell the two
    // apart.
    return found ? *found : ItemSave(id);
  }

  engine::testing::World world;
  std::shared_ptr<GameSettings> settings;
  std::vector<Item*> notices;
  int saves = 0;
};

// Each row writes the starting flags, stores them as the baseline on disk, runs one setter and
// then compares memory, notices and file.
TEST_F(ShopTest, FlagChanges) {
  auto item = MakeItem("hat");
  AddCategory("hats", item);
  Boot();
  enum Op { ACTIVE, ENABLE, NOTABLE };
  struct Flags {
    bool active, unlocked, notable;
    bool operator==(const Flags&) const = default;
  };
  struct Case {
    const char* name;
    Flags before;
    Op op;
    bool value, autosave;
    Flags after;
    bool changes;
  };
  // Activating also unlocks and clears notable: {false, false, true} becomes {true, true, false}.
  // The other changes touch one flag only, so locking an active item leaves it active. Setting a
  // flag to the value it already has is no change at all, with no notice and no save even when
  // autosave is on; "active again" therefore keeps notable set.
  const Case cases[] = {
      {"activate", {false, false, true}, ACTIVE, true, false, {true, true, false}, true},
      {"activate with save", {false, false, true}, ACTIVE, true, true, {true, true, false}, true},
      {"active again", {true, true, true}, ACTIVE, true, true, {true, true, true}, false},
      {"deactivate keeps the rest", {true, true, true}, ACTIVE, false, true, {false, true, true}, true},
      {"unlock", {false, false, true}, ENABLE, true, true, {false, true, true}, true},
      {"lock", {true, true, false}, ENABLE, false, false, {true, false, false}, true},
      {"locked again", {false, false, true}, ENABLE, false, true, {false, false, true}, false},
      {"clear notable", {false, true, true}, NOTABLE, false, true, {false, true, false}, true},
      {"notable again", {false, true, true}, NOTABLE, true, true, {false, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reference to the bound record: writing through it skips the setters, and it shows their
    // effect afterwards.
    ItemSave& record = *item->save();
    record.active = c.before.active;
    record.unlocked = c.before.unlocked;
    record.notable = c.before.notable;
    // Puts the starting flags on disk. The counters are reset after this, not before, so this
    // write is not counted as the setter's.
    central().gameSaveManager()->SaveData();
    notices.clear();
    saves = 0;
    switch (c.op) {
      case ACTIVE: item->SetActive(c.value, c.autosave); break;
      case ENABLE: item->SetEnable(c.value, c.autosave); break;
      case NOTABLE: item->SetNotable(c.value, c.autosave); break;
    }
    EXPECT_EQ((Flags{record.active, record.unlocked, record.notable}), c.after);
    EXPECT_EQ(notices.size(), c.changes ? 1u : 0u);
    const bool written = c.changes && c.autosave;
    EXPECT_EQ(saves, written ? 1 : 0);
    // The file holds the change exactly when it was saved.
    ItemSave disk = OnDisk("hat");
    // For "activate" without autosave, memory holds {true, true, false} while the file must still
    // hold {false, false, true}.
    const Flags& expected = written ? c.after : c.before;
    EXPECT_EQ((Flags{disk.active, disk.unlocked, disk.notable}), expected);
  }
}

TEST_F(ShopTest, ActivateSwitchesTheCategoryAndReactivatingNotifiesTwice) {
  auto red = MakeItem("red", true), blue = MakeItem("blue"), other = MakeItem("other", true);
  AddCategory("colours", red, blue);
  AddCategory("others", other);
  Boot();
  ASSERT_EQ(shop().FindActiveItem("colours"), red.get());

  blue->Activate();
  EXPECT_FALSE(red->active());
  EXPECT_TRUE(blue->active());
  EXPECT_TRUE(other->active());  // other categories are left alone
  // The old choice is switched off before the new one is switched on, so listeners see red first.
  // Both changes share a single save.
  EXPECT_EQ(notices, (std::vector<Item*>{red.get(), blue.get()}));
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(OnDisk("red").active);
  EXPECT_TRUE(OnDisk("blue").active);

  notices.clear();
  saves = 0;
  blue->Activate();
  EXPECT_TRUE(blue->active());
  // Setting active to its current value raises no notice, so two notices for blue mean that it was
  // turned off with the rest of its category and then on again.
  EXPECT_EQ(notices, (std::vector<Item*>{blue.get(), blue.get()}));
  EXPECT_EQ(saves, 1);
}

TEST_F(ShopTest, StartBindsSavesAndActivatesTheLastDefault) {
  // A saved choice wins over the default.
  {
    // Must be written before the first scene loads, since startup reads the file. "chosen" then
    // beats "fallback" although only "fallback" is a default.
    Kelvora::GameSave::GameSave earlier;
    earlier.GetItemSave("chosen").active = true;
    Kelvora::GameSave::EncryptedJsonSaver().Save(earlier);
  }
  auto first = MakeItem("first", true), second = MakeItem("second", true), plain = MakeItem("plain");
  auto chosen = MakeItem("chosen"), fallback = MakeItem("fallback", true);
  AddCategory("twoDefaults", first, second, plain);
  AddCategory("none", MakeItem("lonely"));
  AddCategory("saved", fallback, chosen);
  EXPECT_FALSE(first->active());  // unbound before start
  EXPECT_FALSE(first->unlocked());
  EXPECT_FALSE(first->notable());
  first->SetActive(true, true);  // needs a bound save: nothing happens
  EXPECT_EQ(notices.size(), 0u);
  world.runtime().LoadFirstScene(0);
  world.RunFrames(1);
  // The manager exists after one frame, but its groups are not filled yet, so even a known
  // category name gives null.
  EXPECT_EQ(KelvoManager::shopManager()->FindActiveItem("twoDefaults"), nullptr);  // not started yet
  world.RunFrames(1);

  // Both are defaults, and the later one wins. "none" has no default and no saved choice, so it
  // ends up with no active item.
  EXPECT_EQ(shop().FindActiveItem("twoDefaults"), second.get());
  EXPECT_FALSE(first->active());
  EXPECT_TRUE(second->unlocked());
  EXPECT_EQ(shop().FindActiveItem("none"), nullptr);
  EXPECT_EQ(shop().FindActiveItem("saved"), chosen.get());
  EXPECT_FALSE(fallback->active());
  EXPECT_EQ(shop().FindActiveItem("unknown"), nullptr);
  // Activating a default at startup is written to the file, not just kept in memory.
  EXPECT_TRUE(OnDisk("second").active);
  EXPECT_EQ(first->category(), "twoDefaults");
  EXPECT_EQ(shop().groupDictionary.at("twoDefaults"), (std::vector<Item*>{first.get(), second.get(), plain.get()}));

  // Lookups: by name, first locked item, notable (a fresh unlocked record is notable).
  EXPECT_EQ(shop().GetCategoryByName("saved"), &settings->shopItems[2]);
  EXPECT_EQ(shop().GetCategoryByName("Saved"), nullptr);
  // "first" lost to "second" as the default, so it was never unlocked and is the first locked item
  // in category order.
  EXPECT_EQ(shop().FindFirstLockedItem(), first.get());
  EXPECT_FALSE(shop().notable());
  // A locked plain item does not count as notable even though its saved flag is set. Unlocking it
  // makes the flag count, first for its category and then for the whole shop.
  plain->SetEnable(true, false);
  EXPECT_TRUE(settings->shopItems[0].notable());
  EXPECT_TRUE(shop().notable());
}

// Loads the scenes directly because Boot asserts that a shop manager exists.
TEST_F(ShopTest, NoShopItemsNoShopManager) {
  world.runtime().LoadFirstScene(0);
  world.RunFrames(2);
  EXPECT_EQ(KelvoManager::shopManager(), nullptr);
}

// The price is inclusive: 119 against a cost of 120 is refused with balance, lock and file
// untouched, while exactly 120 succeeds and leaves 0.
TEST_F(ShopTest, PurchaseAtExactlyTheBalance) {
  auto hat = MakeItem<ItemPurchasable>("hat");
  hat->cost = 120;
  // Uses the second of the two currencies from SetUp, which shows that the item pays from its own
  // index and not from 0.
  hat->currencyIndex = 1;
  AddCategory("hats", hat);
  Boot();
  SetBalance(119, 1);
  EXPECT_FALSE(hat->EnoughCurrency());
  EXPECT_FALSE(hat->notable());  // locked: notable means affordable
  EXPECT_FALSE(hat->Purchase());
  EXPECT_FALSE(hat->unlocked());
  EXPECT_EQ(central().GetCurrency(1), 119);
  EXPECT_EQ(saves, 0);

  SetBalance(120, 1);
  EXPECT_TRUE(hat->notable());
  EXPECT_TRUE(hat->Purchase());
  EXPECT_EQ(central().GetCurrency(1), 0);
  EXPECT_TRUE(hat->unlocked());
  // Buying only unlocks. Putting the item to use takes a separate Activate.
  EXPECT_FALSE(hat->active());
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(OnDisk("hat").unlocked);
  EXPECT_TRUE(hat->notable());  // unlocked: the saved flag, still set
}

// PROGRESS, STARS and LOGINS unlock when the measure reaches the threshold, so one login meets a
// threshold of 1. USER_PREF must exceed it: 3 against 3 stays locked, 3.5 unlocks.
TEST_F(ShopTest, UnlockableMeasuresUnlockAtEqualityButUserPrefOnlyAbove) {
  using Type = ItemUnlockable::Type;
  struct Case {
    Type type;
    float threshold;
    float pref;  // value of the "stars-pref" preference
    bool unlocked;
  };
  // After start the player log counts one login; progress and stars are 0.
  const Case cases[] = {
      {Type::PROGRESS, 0, 0, true}, {Type::PROGRESS, 1, 0, false}, {Type::STARS, 0, 0, true},
      {Type::STARS, 0.5f, 0, false}, {Type::LOGINS, 1, 0, true},   {Type::LOGINS, 2, 0, false},
      {Type::USER_PREF, 3, 3, false}, {Type::USER_PREF, 3, 3.5f, true}, {Type::USER_PREF, 3, 2, false},
  };
  std::vector<std::shared_ptr<ItemUnlockable>> items;
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto item = MakeItem<ItemUnlockable>("u" + std::to_string(i));
    item->type = cases[i].type;
    item->threshold = cases[i].threshold;
    // Every row shares this key, so the loop below sets the preference again before each check.
    item->key = "stars-pref";
    items.push_back(item);
    AddCategory("c" + std::to_string(i), item);
  }
  Boot();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Changed after startup, and still seen by the check that follows: the unlock is worked out
    // when asked for, not stored at start.
    central().gameSaveManager()->GetUserPref("stars-pref", 0).value = cases[i].pref;
    // The saved flag is set to the opposite of the expected answer, so a result taken from it
    // would fail in every row.
    items[i]->save()->unlocked = !cases[i].unlocked;  // the saved flag is not consulted
    EXPECT_EQ(items[i]->unlocked(), cases[i].unlocked);
  }
  // An unlock measured by a level's result leaves the level alone: no entry appears at 0.
  items.back()->key = "level-0-2";
  EXPECT_FALSE(items.back()->unlocked());
  EXPECT_EQ(central().gameSaveManager()->FindUserPref("level-0-2"), nullptr);
}

// The expected costs fit 100 + 50 * level + 10 * level * level: 100 at level 0, 160 at level 1 and
// 240 at level 2.
TEST_F(ShopTest, UpgradableCostRisesWithTheLevel) {
  auto power = MakeItem<ItemUpgradable>("power");
  power->basePrice = 100;
  power->scaleFactor = 10;
  power->growAmount = 50;
  auto flat = MakeItem<ItemUpgradable>("flat");
  // Growth and scale keep their defaults, which leaves the price at 75 for every level tried
  // below.
  flat->basePrice = 75;
  EXPECT_EQ(power->level(), 0);
  EXPECT_EQ(power->cost(), 100);  // unbound: level 0
  AddCategory("powers", power, flat);
  Boot();
  // An upgradable item needs no purchase or default flag: startup leaves it unlocked at level 1.
  EXPECT_TRUE(power->unlocked());
  EXPECT_EQ(power->level(), 1);
  EXPECT_EQ(power->cost(), 160);

  SetBalance(159);
  EXPECT_FALSE(power->notable());
  // One short of the price, so the level, and with it the next cost, stays as it was and nothing
  // is saved.
  EXPECT_FALSE(power->Upgrade());
  EXPECT_EQ(power->level(), 1);
  EXPECT_EQ(saves, 0);

  SetBalance(160);
  EXPECT_TRUE(power->notable());
  EXPECT_TRUE(power->Upgrade());
  EXPECT_EQ(central().GetCurrency(0), 0);
  // The 160 paid was the price at level 1. The level rises after that, so the next upgrade costs
  // 240.
  EXPECT_EQ(power->level(), 2);
  EXPECT_EQ(power->cost(), 240);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(notices, std::vector<Item*>{power.get()});
  EXPECT_EQ(OnDisk("power").level, 2);

  for (int level : {1, 2, 7, 1000}) {
    flat->save()->level = level;
    EXPECT_EQ(flat->cost(), 75) << level;
  }
  // A price past the int range is out of reach, not undefined.
  power->save()->level = 100000;
  // By the same sum this level would cost over 100 billion, far above the int limit of 2147483647,
  // so the cost stops at that limit and can still be compared with a balance.
  EXPECT_EQ(power->cost(), std::numeric_limits<int>::max());
}

}  // namespace
