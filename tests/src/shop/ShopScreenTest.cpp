// The shop screen of the shipped main scene, opened and worked by presses as a player would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/render/Offscreen.h"
#include "audio/AudioPlayer.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/base/Format.h"
#include "engine/content/BuildList.h"
#include "engine/platform/Device.h"
#include "engine/testing/World.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerRoute.h"
#include "localization/LocalizationManager.h"
#include "persistence/GameSave.h"
#include "shop/CategoryController.h"
#include "shop/Item.h"
#include "shop/ItemController.h"
#include "shop/ItemPreview.h"
#include "shop/PreviewController.h"
#include "shop/ShopController.h"
#include "shop/ShopManager.h"
#include "widgets/UITools.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;
using namespace Kelvora::Shop;

// Runs each test on the shipped content: the real build list, the Main scene and the live managers
// behind it. The helpers press objects and find components again on each call. Prices, levels and
// balances set in a test go straight into the managers' own data.
class ShopScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    // The press positions and the picture test below both count on this 540 by 960 screen.
    engine::Device::SetScreenSize(540, 960);
    ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
    world.runtime().LoadFirstScene(0);
    world.RunFrames(4);
    ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Main");
    // Subscribed only after the scene has settled, so the list holds just what is raised from here
    // on. It grows through the whole test; a check on it compares all the toasts so far, in order.
    GameEvent::ToastPoped.Add([this](std::string text) { toasts.push_back(std::move(text)); });
  }

  KelvoManager& central() { return *KelvoManager::instance(); }
  // UpdateCurrency takes a change, not a total, so the difference is passed: from 300 to 1200 it
  // adds 900, from 1200 to 0 it takes 1200 away. Index 0 is what the unlocks below spend, index 1
  // what the fire rate upgrade spends.
  void SetBalance(int amount, int index = 0) { central().UpdateCurrency(amount - central().GetCurrency(index), index); }
  std::string Text(const std::string& key) { return KelvoManager::localizationManager()->GetLocalizedValue(key); }
  // The pointer is borrowed from the shop manager's list, so changes made through it reach the
  // item the shop itself shows. An unknown id gives null.
  Item* ItemById(const std::string& id) {
    for (const auto& category : KelvoManager::shopManager()->shopItems())
      for (const auto& item : category.items)
        if (item->id == id) return item.get();
    return nullptr;
  }

  // A press in the middle of the object, through the route every press takes.
  void Tap(GameObject* go) {
    // A failed ASSERT in a helper leaves only the helper. The test is marked as failed but goes on
    // with its next line.
    ASSERT_TRUE(go);
    auto where = engine::ui::Locate(go->rectTransform());
    ASSERT_TRUE(where) << go->name();
    engine::ui::PointerRoute::Tap(where->center());
    // Two frames pass, so callers can check the result of the press straight away.
    world.RunFrames(2);
  }
  // Tries the path from each active object in turn and returns the first hit. Only the object the
  // path starts from has to be active; the one found may be inactive itself.
  GameObject* Named(const char* path) {
    for (GameObject* go : GameObject::AllObjects())
      if (go->activeInHierarchy() && go->transform()->Find(path)) return go->transform()->Find(path)->gameObject();
    return nullptr;
  }
  void OpenShop() {
    Tap(Named("Main/Content/Animating/Shop"));
    // The second leaves time for the opening animation, so that the presses that follow land on a
    // screen that takes input.
    world.RunSeconds(1);
    ASSERT_TRUE(shop()) << "the shop did not open";
  }
  void CloseShop() {
    Tap(Named("Shop/Content/Animating/Close"));
    world.RunSeconds(1);
    ASSERT_FALSE(shop()) << "the shop did not close";
  }
  // Looked up on each call, because the controller exists only while the shop is open: CloseShop
  // checks that none is left. A pointer kept from one opening must not be used in the next.
  ShopController* shop() { return GameObject::FindObjectOfType<ShopController>(); }
  PreviewController* preview() { return GameObject::FindObjectOfType<PreviewController>(); }
  CategoryController* Tab(const std::string& name) {
    // Tabs that have no category yet are passed over.
    for (auto* tab : GameObject::FindObjectsOfType<CategoryController>())
      if (tab->category() && tab->category()->name == name) return tab;
    return nullptr;
  }
  ItemController* Cell(const std::string& id) {
    for (auto* cell : GameObject::FindObjectsOfType<ItemController>())
      if (cell->item() && cell->item()->id == id) return cell;
    return nullptr;
  }
  // The ids come in the order in which the cells are found, and the tests compare that order too.
  // Each cell must already have its item, so call this only with the shop open and filled.
  std::vector<std::string> Listed() {
    std::vector<std::string> ids;
    for (auto* cell : GameObject::FindObjectsOfType<ItemController>()) ids.push_back(cell->item()->id);
    return ids;
  }
  std::vector<std::string> Texts(engine::Transform* root) {
    std::vector<std::string> out;
    for (auto* text : root->gameObject()->GetComponentsInChildren<engine::ui::Text>()) out.push_back(text->text);
    return out;
  }
  // An id that is not in the category on show has no cell; the null then fails in Tap with a
  // message instead of crashing here.
  void Pick(const std::string& id) { Tap(Cell(id) ? Cell(id)->gameObject() : nullptr); }
  // Looks through the whole pool, since the sound may be on any of its sources. The clip is
  // compared by identity, so it has to be the very object the preview holds.
  bool Playing(const std::shared_ptr<engine::AudioClip>& clip) {
    for (auto& source : Kelvora::Audio::AudioPlayer::instance()->sfxAudioSourcePool)
      if (source && source->isPlaying() && source->clip() == clip) return true;
    return false;
  }

  engine::testing::World world;
  std::vector<std::string> toasts;
};

TEST_F(ShopScreenTest, OpensOnTheFirstCategoryWhenNothingIsNotable) {
  // With no coins the opening falls back to the first category. A balance of 300 would already
  // open the bots, as the next test shows.
  SetBalance(0);
  OpenShop();
  ASSERT_TRUE(shop()->currentItemCategory);
  EXPECT_EQ(shop()->currentItemCategory->name, "ITEM_CATEGORY_CANNON");
  EXPECT_TRUE(Tab("ITEM_CATEGORY_CANNON")->selected);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ITEM_CANNON_CLASSIC", "ITEM_CANNON_GOLD", "ITEM_CANNON_LASER"}));
  // The tabs carry their titles; the preview opens on the item in use.
  EXPECT_EQ(Texts(Tab("ITEM_CATEGORY_BOT")->transform()), (std::vector<std::string>{Text("ITEM_CATEGORY_BOT")}));
  EXPECT_EQ(preview()->item, ItemById("ITEM_CANNON_CLASSIC"));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST_F(ShopScreenTest, OpensOnTheFirstNotableCategoryAndKeepsTheChoiceOnTheNextOpening) {
  // The menu's mark was read at its opening, with nothing to buy.
  auto* mark = Named("Main/Content/Animating/Shop/Notable")->GetComponent<engine::ui::Image>();
  EXPECT_FALSE(mark->enabled());
  SetBalance(300);  // the steel bot is affordable, the gold cannon is not
  // A change of balance does not refresh the mark by itself. It is seen lit only after the shop
  // has been opened and closed below.
  EXPECT_FALSE(mark->enabled());
  OpenShop();
  // The cannons come first in the list but have nothing affordable at 300, so they are passed over
  // for the bots.
  EXPECT_EQ(shop()->currentItemCategory->name, "ITEM_CATEGORY_BOT");
  EXPECT_TRUE(Tab("ITEM_CATEGORY_BOT")->selected);
  EXPECT_FALSE(Tab("ITEM_CATEGORY_CANNON")->selected);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ITEM_BOT_BLUE", "ITEM_BOT_ROBOT", "ITEM_BOT_NINJA"}));

  // The player turns to the power-ups; the bots stay notable, yet the shop comes back to the choice.
  Tap(Tab("ITEM_CATEGORY_POWER")->gameObject());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ITEM_POWER_COINS", "ITEM_POWER_FIRE_RATE"}));
  CloseShop();
  EXPECT_TRUE(mark->enabled());
  OpenShop();
  EXPECT_EQ(shop()->currentItemCategory->name, "ITEM_CATEGORY_POWER");
  EXPECT_TRUE(Tab("ITEM_CATEGORY_POWER")->selected);
  EXPECT_FALSE(Tab("ITEM_CATEGORY_BOT")->selected);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ITEM_POWER_COINS", "ITEM_POWER_FIRE_RATE"}));
  // Each category keeps its own item in use.
  EXPECT_TRUE(ItemById("ITEM_CANNON_CLASSIC")->active());
  EXPECT_TRUE(ItemById("ITEM_BOT_BLUE")->active());
}

// Walks through the states of the preview's button: in use (label ACTIVATED, disabled), not to be
// had yet (disabled), and for sale (label UNLOCK, with the price shown).
TEST_F(ShopScreenTest, PickingShowsTheActionTheItemAllows) {
  SetBalance(0);
  OpenShop();
  // The preview keeps one button for all items and changes its label and state, so the pointer
  // holds across the picks.
  auto* button = preview()->button.get();
  Pick("ITEM_CANNON_CLASSIC");
  EXPECT_EQ(preview()->buttonLabel->text, Text("ACTIVATED"));
  EXPECT_FALSE(button->enabled());
  // The price is hidden through the group's alpha, so its visibility is read there and not from an
  // active flag.
  EXPECT_EQ(preview()->costGroup->alpha, 0);

  Pick("ITEM_CANNON_LASER");  // unlocked by logins, not yet
  EXPECT_EQ(preview()->buttonLabel->text, "");
  EXPECT_FALSE(button->enabled());

  // A locked item's price, red while it is too dear; the attribute lines follow the item.
  ItemPurchasable* gold = dynamic_cast<ItemPurchasable*>(ItemById("ITEM_CANNON_GOLD"));
  // The item belongs to the shop manager, so the price set here is put back at the end of the
  // test. At 1200 the label shows the thousands separator, and 1199 and 1200 lie on either side of
  // what can be afforded.
  const int cost = gold->cost;
  gold->cost = 1200;
  SetBalance(1199);
  Pick("ITEM_CANNON_GOLD");
  EXPECT_EQ(preview()->costLabel->text, "1,200");
  EXPECT_EQ(preview()->costLabel->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(preview()->costGroup->alpha, 1);
  EXPECT_EQ(preview()->buttonLabel->text, Text("UNLOCK"));
  // Too dear does not mean disabled: the button still takes the press, and the next test shows
  // that such a press brings a toast.
  EXPECT_TRUE(button->enabled());
  EXPECT_EQ(Texts(preview()->labelRoot.get()), (std::vector<std::string>{Text("ATTRIBUTE_POWER"), Text("ATTRIBUTE_RANGE")}));
  SetBalance(1200);
  // Picked again after the new balance, so the preview works out the colour afresh. A balance
  // equal to the price counts as enough, hence white.
  Pick("ITEM_CANNON_GOLD");
  EXPECT_EQ(preview()->costLabel->color, (engine::Color{1, 1, 1, 1}));
  gold->cost = cost;
}

// One item taken through its whole life by the same button: refused one coin short, unlocked at
// the exact price, then put to use. What a press does depends on the item's state at that moment.
TEST_F(ShopScreenTest, UnlockAndActivateThroughThePreview) {
  auto* gold = dynamic_cast<ItemPurchasable*>(ItemById("ITEM_CANNON_GOLD"));
  SetBalance(gold->cost - 1);  // enough to upgrade a power-up, which the shop opens on
  OpenShop();
  // The shop did not open on the cannons, and a cell can be found only in the category on show.
  Tap(Tab("ITEM_CATEGORY_CANNON")->gameObject());
  Pick("ITEM_CANNON_GOLD");
  GameObject* action = preview()->button->gameObject();
  Tap(action);
  // One coin short, the press leaves a toast and nothing else: the item stays locked and the label
  // still offers the unlock.
  EXPECT_EQ(toasts, (std::vector<std::string>{Text("LOCALIZATION_KEY_NOT_ENOUGH_COIN")}));
  EXPECT_FALSE(gold->unlocked());
  EXPECT_EQ(preview()->buttonLabel->text, Text("UNLOCK"));

  SetBalance(gold->cost);
  Tap(action);
  EXPECT_TRUE(gold->unlocked());
  // The whole price is taken and nothing more, so a balance equal to the price ends at 0.
  EXPECT_EQ(central().GetCurrency(0), 0);
  EXPECT_TRUE(Playing(preview()->clipUnlock));
  // Unlocking does not put the item to use. That takes a second press, now under another label and
  // without a price.
  EXPECT_EQ(preview()->buttonLabel->text, Text("ACTIVATE"));
  EXPECT_EQ(preview()->costGroup->alpha, 0);

  // Using it changes the cannon on the preview stage and the mark in the list.
  Tap(action);
  EXPECT_TRUE(gold->active());
  // Only one cannon is in use at a time, so activating the gold one takes the classic one out of
  // use.
  EXPECT_FALSE(ItemById("ITEM_CANNON_CLASSIC")->active());
  EXPECT_TRUE(Playing(preview()->clipActivate));
  EXPECT_TRUE(Cell("ITEM_CANNON_GOLD")->activeMark->activeSelf());
  EXPECT_FALSE(Cell("ITEM_CANNON_CLASSIC")->activeMark->activeSelf());
  for (auto* stage : GameObject::FindObjectsOfType<ItemPreview>())
    if (stage->categoryName == "ITEM_CATEGORY_CANNON") {
      // Exactly one child means the earlier model was removed and not merely covered. The check
      // also guards the access to the first child below.
      ASSERT_EQ(stage->itemRoot->childCount(), 1);
      EXPECT_EQ(stage->itemRoot->children()[0]->gameObject()->name(), "CannonGold");
    }
}

TEST_F(ShopScreenTest, UpgradeThroughThePreview) {
  auto* fireRate = dynamic_cast<ItemUpgradable*>(ItemById("ITEM_POWER_FIRE_RATE"));
  // The level is written into the item's save before the shop opens, so the cells and the preview
  // already read 3 when they are filled.
  fireRate->save()->level = 3;
  SetBalance(0, 1);
  OpenShop();
  Tap(Tab("ITEM_CATEGORY_POWER")->gameObject());
  EXPECT_EQ(Cell("ITEM_POWER_FIRE_RATE")->levelLabel->text, engine::Format(Text("ITEM_LEVEL"), 3));
  // The line above would hold for whatever pattern the localization gives; this one pins the
  // finished text.
  EXPECT_EQ(Cell("ITEM_POWER_FIRE_RATE")->levelLabel->text, "Lv. 3");
  Pick("ITEM_POWER_FIRE_RATE");
  // The bonus shown follows the level: +3% at level 3, and +4% after the upgrade below.
  EXPECT_EQ(Texts(preview()->valueRoot.get()), (std::vector<std::string>{"+3%"}));
  EXPECT_EQ(Texts(preview()->labelRoot.get()), (std::vector<std::string>{Text("ITEM_POWER_FIRE_RATE")}));
  EXPECT_EQ(preview()->buttonLabel->text, Text("UPGRADE"));
  // Read before the upgrade, because cost() is asked again afterwards for the next level's price.
  // The plain number matches the label only below 1000; from there on the label groups its digits,
  // as in 1,200.
  const int cost = fireRate->cost();
  EXPECT_EQ(preview()->costLabel->text, std::to_string(cost));

  GameObject* action = preview()->button->gameObject();
  Tap(action);
  EXPECT_EQ(toasts, (std::vector<std::string>{Text("LOCALIZATION_KEY_NOT_ENOUGH_COIN")}));
  // A refused upgrade must leave the level alone; the toast by itself would not show that.
  EXPECT_EQ(fireRate->level(), 3);

  SetBalance(cost, 1);
  Tap(action);
  world.RunFrames(1);
  EXPECT_EQ(fireRate->level(), 4);
  EXPECT_EQ(central().GetCurrency(1), 0);
  EXPECT_TRUE(Playing(preview()->clipUpgrade));
  EXPECT_EQ(Texts(preview()->valueRoot.get()), (std::vector<std::string>{"+4%"}));
  EXPECT_EQ(preview()->costLabel->text, std::to_string(fireRate->cost()));
  // The upgrade used up the balance, so the next level's price turns red at once, without a new
  // pick.
  EXPECT_EQ(preview()->costLabel->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(Cell("ITEM_POWER_FIRE_RATE")->levelLabel->text, "Lv. 4");
}

TEST_F(ShopScreenTest, UnlockRandomAndTheVideo) {
  // Held as a plain item, since only its unlocked state is read. The price here is the shop's own
  // unlockRandomPrice, not the item's cost.
  auto* gold = ItemById("ITEM_CANNON_GOLD");
  OpenShop();
  GameObject* random = Named("Shop/Content/Animating/Catalogue/UnlockRandom");
  SetBalance(shop()->unlockRandomPrice - 1);
  Tap(random);
  EXPECT_FALSE(gold->unlocked());
  // At exactly the price: the gold cannon, as the laser comes only with logins.
  SetBalance(shop()->unlockRandomPrice);
  Tap(random);
  EXPECT_TRUE(gold->unlocked());
  EXPECT_EQ(central().GetCurrency(0), 0);
  // The preview turns to the item just won, without a pick by the player.
  EXPECT_EQ(preview()->item, gold);
  SetBalance(1000);
  Tap(random);
  // With nothing left to win, the press costs nothing: the 1000 stay.
  EXPECT_EQ(central().GetCurrency(0), 1000);
  // Three presses, two toasts: the first press was short of coins and the third found everything
  // unlocked. The successful one in between raised none.
  EXPECT_EQ(toasts, (std::vector<std::string>{Text("LOCALIZATION_KEY_NOT_ENOUGH_COIN"),
                                              Text("LOCALIZATION_KEY_ALL_ITEM_UNLOCKED")}));

  // No ads on a desktop run without a simulator: no video.
  toasts.clear();
  Tap(Named("Shop/Content/Animating/Catalogue/WatchVideo"));
  EXPECT_EQ(toasts, (std::vector<std::string>{Text("LOCALIZATION_KEY_NO_VIDEO")}));
  // No video, no reward: the balance is the same as before the press.
  EXPECT_EQ(central().GetCurrency(0), 1000);
}

TEST_F(ShopScreenTest, TheOpenShopAsDrawn) {
  // The picture has the size of the device screen set in SetUp, so one screen point is one pixel
  // in the counting below.
  kelvora::app::render::Offscreen screen(540, 960);
  ASSERT_TRUE(screen.ok());
  SetBalance(1200);
  screen.Draw();
  // Pictures are written only when the variable names a folder; the checks do not depend on them.
  if (const char* dir = std::getenv("KELVORA_SHOT_DIR")) screen.Screenshot(std::filesystem::path(dir) / "start.png");
  OpenShop();
  Pick("ITEM_CANNON_GOLD");
  // The mark stands for the item in use and for the picked one alike, so two cells carry it here.
  // Picking the laser next takes it off the gold cannon, which is not in use.
  EXPECT_TRUE(Cell("ITEM_CANNON_GOLD")->activeMark->activeSelf());
  EXPECT_TRUE(Cell("ITEM_CANNON_CLASSIC")->activeMark->activeSelf());
  Pick("ITEM_CANNON_LASER");
  EXPECT_FALSE(Cell("ITEM_CANNON_GOLD")->activeMark->activeSelf());
  Pick("ITEM_CANNON_GOLD");
  world.RunFrames(2);
  screen.Draw();
  if (const char* dir = std::getenv("KELVORA_SHOT_DIR")) screen.Screenshot(std::filesystem::path(dir) / "shop.png");
  const engine::Texture shot = screen.Capture();
  // The stage of the preview shows the cannon in use (dark grey) with the blue bot beside it.
  auto stage = engine::ui::ScreenRect(Named("Shop/Content/Animating/Preview/Stage")->rectTransform());
  // The rectangle is given in screen points. A stage from y 600 to y 800 is read as the picture
  // rows 160 to 359.
  ASSERT_TRUE(stage);
  int cannon = 0, bot = 0;
  // Rows of the picture run from the top; screen points from the bottom.
  for (int y = 960 - static_cast<int>(stage->max().y); y < 960 - static_cast<int>(stage->min().y); ++y)
    for (int x = static_cast<int>(stage->min().x); x < static_cast<int>(stage->max().x); ++x) {
      // Four bytes a pixel, row after row: x 10 in row 2 of a 540 wide picture starts at byte (2 *
      // 540 + 10) * 4 = 4360.
      const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
      // A pixel counts when each channel is less than 12 away: 66 to 88 for red and green, 78 to
      // 100 for blue. The comparison adds 0 or 1.
      cannon += std::abs(p[0] - 0x4D) < 12 && std::abs(p[1] - 0x4D) < 12 && std::abs(p[2] - 0x59) < 12;
      // A much wider margin than for the cannon: red 12 to 90, green 76 to 154, and a blue above
      // 192.
      bot += std::abs(p[0] - 0x33) < 40 && std::abs(p[1] - 0x73) < 40 && p[2] > 0xC0;
    }
  // Low bounds: they show that both models are on the stage without fixing their exact outline.
  EXPECT_GT(cannon, 300);
  EXPECT_GT(bot, 50);
  // A toast shows over the shop.
  Tap(Named("Shop/Content/Animating/Catalogue/WatchVideo"));
  // Half a second is past the toast's quarter second of fading in and well before it closes again.
  world.RunSeconds(0.5f);
  screen.Draw();
  if (const char* dir = std::getenv("KELVORA_SHOT_DIR")) screen.Screenshot(std::filesystem::path(dir) / "shop-toast.png");
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

}  // namespace
