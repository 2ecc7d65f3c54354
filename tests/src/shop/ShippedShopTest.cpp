// The shipped shop: item files of every kind, the defaults at the first run, and the active
// cannon and bot items colouring the game.
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/content/Template.h"
#include "engine/platform/Files.h"
#include "engine/render/Shape.h"
#include "engine/testing/World.h"
#include "gameplay/crowd/CannonController.h"
#include "shop/Item.h"
#include "shop/ItemTint.h"
#include "shop/ShopManager.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;
using namespace Kelvora::Shop;

// Needs an object that carries a Shape itself; children are not searched.
engine::Color ShapeColor(GameObject* go) { return go->GetComponent<engine::Shape>()->color; }

TEST(ShippedShopTest, ActiveItemsColourTheCannonAndTheBots) {
  engine::testing::World world;
  // Runs on the real content folder, so this test also fails when the shipped files break its
  // expectations. The macro must be a string literal for the path to be joined at compile time.
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
  world.runtime().LoadFirstScene(0);
  // The shop is created in the first frame and started in the second, after which the defaults are
  // active.
  world.RunFrames(2);
  ShopManager* shop = KelvoManager::shopManager();
  ASSERT_TRUE(shop);

  // Three categories holding every kind, each with its default active at the first run.
  const auto& categories = shop->shopItems();
  ASSERT_EQ(categories.size(), 3u);
  int plain = 0, purchasable = 0, unlockable = 0, upgradable = 0;
  for (const auto& category : categories) {
    EXPECT_TRUE(shop->FindActiveItem(category.name)) << category.name;
    for (const auto& item : category.items) {
      ASSERT_TRUE(item);
      const auto& type = item->GetType();
      // Compares the exact type, so an item of a derived kind is not counted as plain. The casts
      // below would also accept classes derived further.
      plain += &type == &Item::StaticType();
      purchasable += dynamic_cast<ItemPurchasable*>(item.get()) != nullptr;
      unlockable += dynamic_cast<ItemUnlockable*>(item.get()) != nullptr;
      upgradable += dynamic_cast<ItemUpgradable*>(item.get()) != nullptr;
      // Every shipped item must yield a colour; the comparisons further down dereference that
      // result.
      EXPECT_TRUE(ItemTint::ColorOf(*item)) << item->id;
      EXPECT_TRUE(item->sprite && item->sprite->texture) << item->id << " has no picture of its own";
    }
  }
  EXPECT_GT(plain, 0);
  EXPECT_GT(purchasable, 0);
  EXPECT_GT(unlockable, 0);
  EXPECT_GT(upgradable, 0);

  // Buy and use the second cannon and bot, then play.
  KelvoManager::instance()->UpdateCurrency(10000, 0);
  Item* cannonSkin = categories[0].items[1].get();
  Item* botColour = categories[1].items[1].get();
  for (Item* item : {cannonSkin, botColour}) {
    // This relies on the second item in each of the first two categories being an ItemPurchasable
    // that is still locked. Purchase comes first because it only unlocks; Activate then makes the
    // item the category's choice.
    ASSERT_TRUE(dynamic_cast<ItemPurchasable*>(item)->Purchase());
    item->Activate();
  }
  // Category, level and start are raised in the order a player would go through them. The two
  // frames afterwards let the game scene become active before the cannon is looked up.
  GameEvent::CategorySelected.Invoke(0);
  GameEvent::LevelSelected.Invoke(0);
  GameEvent::GameStarted.Invoke();
  world.RunFrames(2);
  ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Game");
  ASSERT_TRUE(CannonController::instance);
  EXPECT_EQ(ShapeColor(CannonController::instance->gameObject()), *ItemTint::ColorOf(*cannonSkin));
  // The bot is created only now, after the choice was made, so its colour comes from the active
  // bot item.
  GameObject* bot = engine::Assets::LoadTemplate("templates/crowd/Bot.json")->Instantiate({0, 0, 0});
  EXPECT_EQ(ShapeColor(bot), *ItemTint::ColorOf(*botColour));
  // The two items have different colours, so this fails if cannon and bot took theirs from the
  // same one.
  EXPECT_NE(ShapeColor(bot), ShapeColor(CannonController::instance->gameObject()));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST(ShippedShopTest, ItemFilesNameTheirKind) {
  engine::testing::World world;
  // Moves the asset root to this test's own folder, so only the three files written here are
  // found.
  engine::Assets::SetRoot(world.contentDir());
  std::filesystem::create_directories(world.contentDir() / "shop");
  engine::Files::WriteAllText(world.contentDir() / "shop/Boots.json",
                              R"({"$type": "Kelvora.Shop.ItemUpgradable", "id": "BOOTS", "basePrice": 7})");
  engine::Files::WriteAllText(world.contentDir() / "shop/Plain.json", R"({"id": "PLAIN"})");
  engine::Files::WriteAllText(world.contentDir() / "shop/Wrong.json", R"({"$type": "Kelvora.Shop.Attribute", "id": "X"})");

  // The "$type" entry decides which class is built, even though the caller asks for the base Item.
  // The name works without its extension here and with it for "Plain.json".
  auto boots = std::dynamic_pointer_cast<ItemUpgradable>(engine::Assets::Load<Item>("Boots"));
  ASSERT_TRUE(boots);
  EXPECT_EQ(boots->id, "BOOTS");
  EXPECT_EQ(boots->basePrice, 7);
  auto plain = engine::Assets::Load<Item>("Plain.json");
  ASSERT_TRUE(plain);
  // A file without "$type" gives exactly the class that was asked for.
  EXPECT_EQ(&plain->GetType(), &Item::StaticType());

  std::string error;
  // "Wrong" names a type that is not a shop item, so loading fails and the reason comes back in
  // the error string.
  EXPECT_FALSE(engine::Assets::TryLoad<Item>("Wrong", error));
  EXPECT_NE(error.find("is not a kind of shop item"), std::string::npos) << error;
}

}  // namespace
