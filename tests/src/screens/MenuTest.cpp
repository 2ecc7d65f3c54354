// The loading screen's clock, the main menu's moves between its canvases, and the two lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/GameSettings.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "persistence/GameSave.h"
#include "screens/CategoryButtonController.h"
#include "screens/CategoryController.h"
#include "screens/LevelButtonController.h"
#include "screens/ListController.h"
#include "screens/LoadingController.h"
#include "screens/MainCanvasController.h"
#include "ui/TweeningCanvas.h"
#include "ui/TweeningCanvasController.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;
using Kelvora::Manager::SwitcherType;
using namespace Kelvora::UI;

// The clock opens the next scene on the first frame that lies past the duration, not on the one
// that reaches it. The frame counts add up to that edge: 1 + 159 = 160 frames are 2.5 s, and 160
// more are 5 s.
TEST(LoadingTest, CountsToTheDurationThenOpensTheFirstScene) {
  // A frame of 1/64 s adds up exactly, so 2.5 s and 5 s fall on whole frames.
  engine::testing::World world(1234, 1.f / 64);
  // The scene's builder fills these three pointers through its reference captures, so they are
  // null until the scene has been loaded.
  Kelvora::Loading::LoadingController* loading = nullptr;
  engine::ui::Text* text = nullptr;
  engine::ui::Slider* slider = nullptr;
  world.runtime().scenes().SetBuildList({
      {"Start", [] { GameObject::Create("StartMarker"); }},
      {"Loading", [&] {
         auto* canvas = GameObject::Create("Loading", nullptr, true);
         canvas->AddComponent<engine::ui::Canvas>();
         auto* bar = GameObject::Create("Progress", canvas->transform(), true);
         slider = bar->AddComponent<engine::ui::Slider>();
         text = GameObject::Create("Percent", bar->transform(), true)->AddComponent<engine::ui::Text>();
         // The controller is added while its object is off, so its slider and text are set before
         // it first becomes active.
         canvas->SetActive(false);
         loading = canvas->AddComponent<Kelvora::Loading::LoadingController>();
         loading->progressSlider = slider;
         loading->progressText = text;
         canvas->SetActive(true);
       }},
  });
  // Index 1 is "Loading" in the list above. The controller later opens index 0, "Start", which is
  // why that one stands first.
  world.runtime().LoadFirstScene(1);
  world.RunFrames(1);
  // One frame of 1/64 s out of 5 s is about 0.3 percent, shown as a whole number.
  EXPECT_EQ(text->text, "0%");
  world.RunFrames(159);  // 2.5 s
  EXPECT_EQ(text->text, "50%");
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  world.RunFrames(160);  // exactly 5 s: not yet past it
  EXPECT_EQ(text->text, "100%");
  EXPECT_FALSE(loading->isDone());
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Loading");
  world.RunFrames(1);  // the first frame after 5 s
  // The marker object checked next is created by the builder of "Start", so it shows that the
  // scene was built and not just named.
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Start");
  EXPECT_TRUE(GameObject::Find("StartMarker"));
}

// The animation is sampled at points along its course: one frame in, then after about 0.2, 0.4 and
// 1 second. The cover goes from half size past full size and settles at 1, and only then do the
// panel and the bar move.
TEST(LoadingTest, CoverPopsInThenPanelAndBarSlideIntoPlace) {
  engine::testing::World world;
  auto* root = GameObject::Create("Loading", nullptr, true);
  root->AddComponent<engine::ui::Canvas>();
  auto* cover = GameObject::Create("Cover", root->transform(), true)->AddComponent<engine::ui::Image>();
  auto* top = GameObject::Create("Top", root->transform(), true)->rectTransform();
  auto* bar = GameObject::Create("Bar", root->transform(), true);
  auto* slider = bar->AddComponent<engine::ui::Slider>();
  // The bar starts 300 below its place, so the final check for 0 proves that it was moved.
  bar->rectTransform()->anchoredPosition = {0, -300};
  root->SetActive(false);
  auto* loading = root->AddComponent<Kelvora::Loading::LoadingController>();
  loading->coverImage = cover;
  loading->topObject = top;
  loading->progressSlider = slider;
  // A long duration keeps the clock from running out while the slides are watched; this world has
  // no other scene to open.
  loading->maxDuration = 100;
  root->SetActive(true);
  world.RunFrames(1);
  EXPECT_NEAR(cover->transform()->localScale.x, 0.6f, 0.05f) << "from half size, one frame in";
  world.RunSeconds(0.2f);
  EXPECT_GT(cover->transform()->localScale.x, 1.f) << "out-back overshoots on its way";
  world.RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(cover->transform()->localScale.x, 1.f);
  EXPECT_GT(top->anchoredPosition.y, -250.f) << "the slides start once the cover has settled";
  world.RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(top->anchoredPosition.y, -250.f);
  EXPECT_FLOAT_EQ(bar->rectTransform()->anchoredPosition.y, 0.f);
}

// A booted central manager with two categories (four levels in the first), and the shipped list
// buttons in the content folder.
class MenuTest : public ::testing::Test {
 protected:
  // Boots the manager once for each test. The templates and the settings have to be ready before
  // the first scene loads, because its builder hands the settings to the manager.
  void SetUp() override {
    fs::create_directories(world.contentDir() / "templates/ui");
    // Templates are loaded by a path inside the world's own content folder, so the two shipped
    // ones are copied there.
    for (const char* t : {"LevelButton", "CategoryButton"})
      fs::copy_file(fs::path(KELVORA_SOURCE_DIR) / "content/templates/ui" / (std::string(t) + ".json"),
                    world.contentDir() / "templates/ui" / (std::string(t) + ".json"));
    settings = std::make_shared<Kelvora::Manager::GameSettings>();
    settings->gameCategory.resize(2);
    settings->gameCategory[0].categoryName = "CATEGORY_MEADOW";
    settings->gameCategory[0].levelObjects.resize(4);
    settings->gameCategory[1].categoryName = "CATEGORY_FORTRESS";
    settings->gameCategory[1].levelObjects.resize(2);
    world.runtime().scenes().SetBuildList({
        {"Start", [this] {
           auto* go = GameObject::Create("KelvoManager");
           // The manager's object is off while the settings are assigned, so the manager has them
           // when it wakes.
           go->SetActive(false);
           go->AddComponent<KelvoManager>()->gameSettings = settings;
           go->SetActive(true);
         }},
        {"Main", [] {}},
    });
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    // Tests read level saves through the manager, so a boot without its save manager stops here.
    ASSERT_NE(KelvoManager::gameSaveManager(), nullptr);
    GameEvent::GameStarted.Add(this, &MenuTest::OnStarted);
  }
  void OnStarted() { ++started; }

  // Replaces both switches at once and runs Init() again, since the settings were already in use
  // when the manager booted. Call it before MakeMenu() so that the menu is built under the new
  // values.
  void Switches(bool category, bool list) {
    settings->switchers = {{SwitcherType::CATEGORY, category}, {SwitcherType::LIST, list}};
    settings->Init();
  }

  /// A menu holding the canvases "Main" (shown), "Category" and "List".
  MainCanvasController* MakeMenu() {
    auto* go = GameObject::Create("Menu", nullptr, true);
    go->AddComponent<engine::ui::Canvas>();
    for (const char* key : {"Main", "Category", "List", "Setting"}) {
      auto* page = GameObject::Create(key, go->transform(), true);
      auto* content = GameObject::Create("Content", page->transform(), true);
      // The content starts hidden, so the page that is visible later was opened by the controller.
      content->SetActive(false);
      auto* canvas = page->AddComponent<TweeningCanvas>();
      canvas->key = key;
      // Only "Main" is the default, which gives the menu a known page to start from.
      canvas->defaultCanvas = std::string(key) == "Main";
      canvas->contentGroup = content->AddComponent<engine::ui::CanvasGroup>();
    }
    // The root is switched off so that both controllers are in place before either becomes active.
    // They then find the four pages already below them.
    go->SetActive(false);
    go->AddComponent<TweeningCanvasController>();
    auto* menu = go->AddComponent<MainCanvasController>();
    go->SetActive(true);
    // Half a second lets the default page finish opening before a test makes its move.
    world.RunSeconds(0.5f);
    return menu;
  }
  // Gives an empty string while no canvas is current, so a comparison with a page's key fails
  // instead of crashing.
  static std::string Current(MainCanvasController* menu) {
    auto* canvas = menu->tweeningCanvasController()->currentCanvas.get();
    return canvas ? canvas->key : "";
  }

  // Declared before the world and so destroyed after it: the scene builder reads this member
  // through the fixture.
  std::shared_ptr<Kelvora::Manager::GameSettings> settings;
  engine::testing::World world;
  // Counts GameStarted events; the tests use it to tell entering the game from moving to another
  // page.
  int started = 0;
};

// The two switches decide which pages exist on the way into the game. A page that is switched off
// is skipped in both directions: with categories off, opening leads to the levels, and going back
// from the levels leads to "Main".
TEST_F(MenuTest, EachMoveFollowsTheSwitches) {
  struct Case {
    const char* what;
    bool category, list;
    // The moves capture nothing, so they convert to plain function pointers and the table can stay
    // const.
    void (*move)(MainCanvasController*);
    const char* canvas;  // where the menu ends; "Main" when it started the game instead
    int started;
  };
  const Case cases[] = {
      {"open: categories first", true, true, [](MainCanvasController* m) { m->OpenCategory(); }, "Category", 0},
      {"open: levels without categories", false, true, [](MainCanvasController* m) { m->OpenCategory(); }, "List", 0},
      {"open: straight in with both off", false, false, [](MainCanvasController* m) { m->OpenCategory(); }, "Main", 1},
      {"category chosen: its levels", true, true, [](MainCanvasController* m) { m->SelectCategory(1); }, "List", 0},
      {"category chosen, no list: straight in", true, false, [](MainCanvasController* m) { m->SelectCategory(1); }, "Main", 1},
      {"back from the levels: categories", true, true, [](MainCanvasController* m) { m->CloseList(); }, "Category", 0},
      {"back from the levels: main", false, true, [](MainCanvasController* m) { m->CloseList(); }, "Main", 0},
      {"level chosen: straight in", true, true, [](MainCanvasController* m) { m->SelectLevel(2); }, "Main", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Switches(c.category, c.list);
    started = 0;
    // Puts the manager back on the first category, because an earlier case may have chosen the
    // second.
    KelvoManager::instance()->OnCategorySelected(0);
    MainCanvasController* menu = MakeMenu();
    ASSERT_EQ(Current(menu), "Main");
    c.move(menu);
    // Long enough for one page to close and the next to open before the current one is read.
    world.RunSeconds(1.5f);
    EXPECT_EQ(Current(menu), c.canvas);
    EXPECT_EQ(started, c.started);
    engine::Destroy(menu->gameObject());
    // The frame lets the destruction take effect, so the next case does not meet the old menu.
    world.RunFrames(1);
  }
  // The last case chose level 2, and the choice stays with the manager after its menu is gone.
  EXPECT_EQ(KelvoManager::instance()->level(), 2);
}

// With the list off, choosing a category starts the game directly, so there is no later step that
// could set the position.
TEST_F(MenuTest, ChoosingACategoryOrALevelSetsThePositionBeforeTheGameStarts) {
  Switches(true, false);
  MainCanvasController* menu = MakeMenu();
  int categoryAtStart = -1;
  // The category is read inside the event. A value of 1 proves it was set before the start, 0
  // would mean too late, and -1 that the event did not come.
  GameEvent::GameStarted.Add([&] { categoryAtStart = KelvoManager::instance()->category(); });
  menu->SelectCategory(1);
  EXPECT_EQ(categoryAtStart, 1);
  menu->CloseCategory();
  world.RunSeconds(1.5f);
  EXPECT_EQ(Current(menu), "Main");
}

// Open buttons are the completed levels plus the first one after them. With two completed levels
// these are indices 0, 1 and 2, and index 3 is locked.
TEST_F(MenuTest, ListLocksThePastTheFirstLevelNotCompleted) {
  // A value of -1 stands for a level not completed. The saves are written before the menu is made,
  // because the menu picks the current level from them.
  const float saved[] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) KelvoManager::instance()->GetLevelSave(i)->value = saved[i];
  Switches(true, true);
  MainCanvasController* menu = MakeMenu();  // finds the next level: index 2
  ASSERT_EQ(KelvoManager::instance()->level(), 2);

  auto* root = GameObject::Create("Levels", menu->transform(), true);
  root->AddComponent<engine::ui::GridLayout>()->columns = 4;
  auto* list = menu->gameObject()->AddComponent<ListController>();
  list->listRoot = root->transform();
  list->levelButtonPrefab = engine::Assets::LoadTemplate("templates/ui/LevelButton.json");
  list->SetList();
  world.RunFrames(2);
  auto buttons = root->GetComponentsInChildren<LevelButtonController>();
  // The saved array has four entries and is read with the buttons' index below, so the count must
  // hold first.
  ASSERT_EQ(buttons.size(), 4u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE("button " + std::to_string(i + 1));
    LevelButtonController* b = buttons[i];
    const bool open = i < 3;
    EXPECT_EQ(b->active(), open);
    // The save holds a float and the button an int, hence the cast.
    EXPECT_EQ(b->value(), static_cast<int>(saved[i]));
    EXPECT_EQ(b->GetComponent<engine::ui::Button>()->interactable, open);
    EXPECT_EQ(b->lockObject->activeSelf(), !open);
    EXPECT_EQ(b->levelNameText->gameObject()->activeSelf(), open);
    // The label is hidden on a locked button, so its text matters only on the open ones. It counts
    // from 1 while the indices count from 0.
    if (open) {
      EXPECT_EQ(b->levelNameText->text, std::to_string(i + 1));
    }
    EXPECT_EQ(b->currentLevelBg->activeSelf(), i == 2) << "only the current level is marked";
  }

  // A press goes up to the menu, which starts the chosen level.
  int level = -1;
  GameEvent::LevelSelected.Add([&](int i) { level = i; });
  ASSERT_TRUE(engine::ui::ClickButton(buttons[1]->GetComponent<engine::ui::Button>()));
  // The second button sends index 1.
  EXPECT_EQ(level, 1);
  EXPECT_EQ(started, 1);
  // A button that is not interactable refuses the click, so the helper returns false.
  EXPECT_FALSE(engine::ui::ClickButton(buttons[3]->GetComponent<engine::ui::Button>())) << "locked";

  // Filling again replaces the buttons.
  list->SetList();
  // The old buttons go away with this frame. Without it the count could still include them, 8
  // instead of 4.
  world.RunFrames(1);
  EXPECT_EQ(root->GetComponentsInChildren<LevelButtonController>().size(), 4u);
}

// The number of buttons follows the settings, here two. A press has two effects to check: the
// manager takes the button's index, and the menu moves on to the levels because the list is
// switched on.
TEST_F(MenuTest, CategoriesComeFromTheSettingsAndSendTheirIndexUp) {
  Switches(true, true);
  MainCanvasController* menu = MakeMenu();
  auto* root = GameObject::Create("Categories", menu->transform(), true);
  auto* categories = menu->gameObject()->AddComponent<CategoryController>();
  categories->categoryRoot = root->transform();
  categories->categoryButtonPrefab = engine::Assets::LoadTemplate("templates/ui/CategoryButton.json");
  categories->SetCategory();
  world.RunFrames(2);
  auto buttons = root->GetComponentsInChildren<CategoryButtonController>();
  ASSERT_EQ(buttons.size(), 2u);
  // No localization manager here: the names show as stored.
  EXPECT_EQ(buttons[0]->categoryNameText->text, "CATEGORY_MEADOW");
  EXPECT_EQ(buttons[1]->index(), 1);
  ASSERT_TRUE(engine::ui::ClickButton(buttons[1]->GetComponent<engine::ui::Button>()));
  EXPECT_EQ(KelvoManager::instance()->category(), 1);
  // The category is set at once, but the page changes only after the canvases have moved.
  world.RunSeconds(1.5f);
  EXPECT_EQ(Current(menu), "List");
}

}  // namespace
