/*
 * Drives level hosting through the engine's test world, in two groups. The first wires a Start,
 * Main and Game build list: Start creates the manager, Boot runs until Main is active, and
 * GameEvent calls then load Game, whose host builds a level under LevelRoot. The second group has
 * no manager; its components keep their progress in Prefs and move between five empty scenes by
 * build index. In both, state is set first, frames are run so that loads and component starts take
 * place, and only then are scenes, objects or prefs read.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "gameplay/crowd/Caslte.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"
#include "engine/ui/Text.h"
#include "gameplay/DummyGame.h"
#include "gameplay/DummyMain.h"
#include "gameplay/crowd/LowerUi.h"
#include "gameplay/crowd/UI.h"
#include "gameplay/crowd/levelloder.h"
#include "gameplay/crowd/levelnum.h"
#include "gameplay/crowd/takeScreenShot.h"
#include "persistence/GameSaveManager.h"

namespace {

using engine::GameObject;
using engine::Prefs;
using Kelvora::DummyGame;
using Kelvora::DummyMain;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;

// A template with nothing but a name is enough, because the built object carries that name and
// BuiltLevel reads it back.
std::shared_ptr<engine::Template> Level(const std::string& name) {
  return engine::Template::Parse(engine::Json{{"name", name}}, name);
}

// One category of three levels "L0".."L2", built in code.
std::shared_ptr<GameSettings> Settings() {
  // Three templates are what the wrap-around checks count on: a level index picks the template at
  // index % 3.
  auto s = std::make_shared<GameSettings>();
  Kelvora::Manager::CategoryInfo c;
  c.categoryName = "c";
  for (int i = 0; i < 3; ++i) c.levelObjects.push_back(Level("L" + std::to_string(i)));
  c.unlimitLevel = true;
  s->gameCategory.push_back(c);
  s->currencies.resize(2);
  return s;
}

void AddManager() {
  auto* go = GameObject::Create("KelvoManager");
  // The object stays inactive while gameSettings is assigned, so the manager already has its
  // settings when it wakes.
  go->SetActive(false);
  go->AddComponent<KelvoManager>()->gameSettings = Settings();
  go->SetActive(true);
}

// Uses the same inactive-then-active order as AddManager, so that levelRoot is in place before the
// host wakes. Without a root the field keeps its default and no LevelRoot object exists.
DummyGame* AddHost(bool withRoot = true) {
  auto* go = GameObject::Create("DummyGame");
  go->SetActive(false);
  auto* host = go->AddComponent<DummyGame>();
  if (withRoot) host->levelRoot = GameObject::Create("LevelRoot")->transform();
  go->SetActive(true);
  return host;
}

// The built level: the one child of the level root.
std::string BuiltLevel() {
  GameObject* root = GameObject::Find("LevelRoot");
  // A missing root and any child count but one give the same result, so a level left over beside a
  // new one fails the name check instead of passing on the first child.
  if (!root || root->transform()->childCount() != 1) return "";
  return root->transform()->GetChild(0)->gameObject()->name();
}

class LevelHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Index 0 is the scene Boot opens. Nothing in the fixture asks for Main, so Boot's assertion
    // also shows that the startup scene moves on by itself.
    world.runtime().scenes().SetBuildList({
        {"Start", [] { AddManager(); }},
        {"Main", [] { GameObject::Create("DummyMain")->AddComponent<DummyMain>(); }},
        {"Game", [this] {
           // Runs on each load of Game, restarts included, so the counter tells a reload from a
           // level that merely stayed in place.
           ++gameLoads;
           AddHost();
         }},
    });
  }
  void Boot() {
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Main");
  }
  KelvoManager* manager() { return KelvoManager::instance(); }

  engine::testing::World world;
  int gameLoads = 0;
};

TEST_F(LevelHostTest, BuildsTheLevelAtTheIndexModuloTheTemplates) {
  Boot();
  // The level is chosen before the start event, because the host in Game builds as soon as that
  // scene runs. With three templates, 7 % 3 = 1 gives L1.
  GameEvent::LevelSelected.Invoke(7);
  GameEvent::GameStarted.Invoke();  // the main scene's host loads the game scene
  world.RunFrames(2);
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Game");
  EXPECT_EQ(BuiltLevel(), "L1");
}

TEST_F(LevelHostTest, NoLevelRootBuildsNothing) {
  Boot();
  world.ClearLog();
  // Boot stops in Main, so this host is added there by hand. No level was selected, which makes L0
  // the one that would have been built.
  AddHost(false);
  world.RunFrames(2);
  EXPECT_EQ(GameObject::Find("L0"), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST_F(LevelHostTest, RestartReloadsAndForwardAdvances) {
  Boot();
  GameEvent::GameStarted.Invoke();
  world.RunFrames(2);
  ASSERT_EQ(BuiltLevel(), "L0");
  GameEvent::RestartLevel.Invoke();
  world.RunFrames(2);
  EXPECT_EQ(gameLoads, 2);
  EXPECT_EQ(BuiltLevel(), "L0");
  EXPECT_EQ(GameEvent::RestartLevel.count(), 1u);  // the old host left with its scene
  // The level goes 1, 2, 3, and 3 % 3 = 0 brings L0 back. The stored number is not wrapped, so
  // level() ends at 3. Loads add up to one start, one restart and three advances, which is 5.
  for (const char* expected : {"L1", "L2", "L0"}) {
    GameEvent::ForwardLevel.Invoke();
    world.RunFrames(2);
    EXPECT_EQ(BuiltLevel(), expected);
  }
  EXPECT_EQ(manager()->level(), 3);
  EXPECT_EQ(gameLoads, 5);
}

TEST_F(LevelHostTest, TestHooks) {
  Boot();
  DummyGame* host = AddHost();
  int completes = 0;
  std::vector<std::string> fails, toasts;
  GameEvent::LevelComplete.Add([&] { ++completes; });
  GameEvent::LevelFail.Add([&](std::string r) { fails.push_back(r); });
  GameEvent::ToastPoped.Add([&](std::string t) { toasts.push_back(t); });
  // No frame is run between the call and the checks, so both the event and the save for level 0
  // must happen inside GameWin itself.
  host->GameWin();
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(manager()->GetLevelSave(0)->value, 1.f);
  host->GameLose();
  EXPECT_EQ(fails, (std::vector<std::string>{""}));
  host->ShowToast();
  EXPECT_EQ(toasts, (std::vector<std::string>{"这是一个TOAST."}));
  host->ShowRewardedVideo();  // no ads manager yet: nothing happens
  host->ShowBanner();
  host->HideBanner();
  host->HideNative();
}

TEST_F(LevelHostTest, AFallenCastleRecordsTheLevel) {
  Boot();
  GameEvent::LevelSelected.Invoke(2);
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  const auto saveFile = world.dataDir() / "kelvora.sav";
  // Boot may already have written a save, so it is removed here; the file found at the end then
  // comes from the castle's fall.
  std::filesystem::remove(saveFile);
  auto* castle = engine::Assets::LoadTemplate("templates/crowd/Castle.json")->Instantiate({0, 0, 2})->GetComponent<Caslte>();
  // With a power of 1, the single bot created two units away is enough to bring the castle down
  // within the simulated second.
  castle->casltepower = 1;
  engine::Assets::LoadTemplate("templates/crowd/Bot.json")->Instantiate({0, 0, 0});
  world.RunSeconds(1.f);
  EXPECT_TRUE(castle->completed);
  EXPECT_FLOAT_EQ(manager()->GetLevelSave(2)->value, 1.f);
  EXPECT_TRUE(std::filesystem::exists(saveFile));
}

TEST(LevelHostAlone, WithoutTheManager) {
  engine::testing::World world;
  // Game comes first and no scene creates a manager. Main is listed so that a wrong move there
  // could happen and would be seen.
  world.runtime().scenes().SetBuildList({{"Game", [] { AddHost(); }}, {"Main", [] {}}});
  world.runtime().LoadFirstScene(0);
  int completes = 0;
  GameEvent::LevelComplete.Add([&] { ++completes; });
  world.RunFrames(2);
  // AddHost did create LevelRoot here, so the empty result means that the root has no single
  // child.
  EXPECT_EQ(BuiltLevel(), "");
  GameObject::FindObjectOfType<DummyGame>()->GameWin();
  EXPECT_EQ(completes, 1);
  GameEvent::ForwardLevel.Invoke();
  GameEvent::GameStarted.Invoke();
  world.RunFrames(2);
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Game");
}

// The scene-per-level components, over a build of five scenes.
class SceneLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<engine::SceneEntry> scenes;
    for (int i = 0; i < 5; ++i) scenes.push_back({"S" + std::to_string(i), [] {}});
    world.runtime().scenes().SetBuildList(scenes);
    // Starts in the middle of the five scenes, so that a move in either direction can be seen.
    world.runtime().LoadFirstScene(2);
  }
  template <class T>
  T* Add() {
    return GameObject::Create("c")->AddComponent<T>();
  }
  int Active() { return world.runtime().scenes().activeSceneIndex(); }
  engine::testing::World world;
};

TEST_F(SceneLevelsTest, LevelLoaderOpensTheSavedScene) {
  struct Case {
    int level;  // -1: not stored
    int thisLevel;
    int expected;
  };
  // A stored level below the scene count of 5 is opened directly, and with none stored scene 1
  // opens. From 5 up, THISLEVEL decides: 5 with 2 stored opens 2, while 9 with nothing stored
  // opens 0.
  for (const Case& c : {Case{-1, -1, 1}, Case{0, -1, 0}, Case{3, -1, 3}, Case{5, 2, 2}, Case{9, -1, 0}}) {
    SCOPED_TRACE(c.level);
    Prefs::DeleteAll();
    if (c.level >= 0) Prefs::SetInt("level", c.level);
    if (c.thisLevel >= 0) Prefs::SetInt("THISLEVEL", c.thisLevel);
    // Scene 4 is the expected result of no case, so a loader that does nothing fails in each of
    // them.
    world.runtime().scenes().LoadScene(4);
    world.RunFrames(1);
    Add<levelloder>();
    world.RunFrames(1);
    EXPECT_EQ(Active(), c.expected);
  }
}

TEST_F(SceneLevelsTest, NextAndRestart) {
  // UI and ui are two separate classes that differ only in case, each with its own instance. The
  // second UI added below must not replace the first.
  UI* first = Add<UI>();
  ui* lower = Add<ui>();
  Add<UI>();
  world.RunFrames(1);
  EXPECT_EQ(UI::instance.get(), first);
  EXPECT_EQ(ui::instance.get(), lower);
  EXPECT_EQ(first->num, 5);
  EXPECT_EQ(lower->num, 5);

  // Not every scene reached: the next build index, stored.
  Prefs::SetInt("level", 2);
  first->nextlevel();
  world.RunFrames(1);
  EXPECT_EQ(Active(), 3);
  EXPECT_EQ(Prefs::GetInt("level"), 3);

  // All reached: counting on, a random replay among 1..3.
  std::set<int> drawn;
  // Level 4 is the last of five indices, so it is set again each turn to reach the replay branch.
  // If the three scenes are equally likely, 40 draws miss one of them about three times in ten
  // million runs.
  for (int i = 0; i < 40; ++i) {
    Prefs::SetInt("level", 4);
    UI* u = Add<UI>();
    world.RunFrames(1);
    u->nextlevel();
    world.RunFrames(1);
    EXPECT_EQ(Prefs::GetInt("level"), 5);
    // The drawn scene is stored as well, which is the value the loader reads once the level is 5
    // or more.
    EXPECT_EQ(Prefs::GetInt("THISLEVEL"), Active());
    drawn.insert(Active());
  }
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));

  world.runtime().scenes().LoadScene(2);
  world.RunFrames(1);
  // A restart keeps the build index at 2, so only a higher scene id proves that the scene was
  // loaded again.
  const int id = world.runtime().scenes().activeSceneId();
  Add<UI>()->restartlevel();
  world.RunFrames(1);
  EXPECT_EQ(Active(), 2);
  EXPECT_GT(world.runtime().scenes().activeSceneId(), id);
}

TEST_F(SceneLevelsTest, LevelNumberLabel) {
  // The stored number is shown as it is, with nothing added: 4 gives "Level 4". Only a missing
  // value falls back to 1.
  for (int stored : {-1, 4}) {
    Prefs::DeleteAll();
    if (stored >= 0) Prefs::SetInt("level", stored);
    auto* go = GameObject::Create("label");
    auto* text = go->AddComponent<engine::ui::Text>();
    go->AddComponent<levelnum>();
    world.RunFrames(1);
    EXPECT_EQ(text->text, stored < 0 ? "Level 1" : "Level 4");
  }
}

TEST_F(SceneLevelsTest, ScreenshotKey) {
  std::vector<std::string> shots;
  // Only the file name is kept, so the check does not depend on the folder. The hook refers to the
  // local vector, so it must not outlive this test.
  engine::Device::SetScreenshotHook([&](const std::string& path) {
    shots.push_back(std::filesystem::path(path).filename().string());
    return true;
  });
  auto* shot = Add<takeScreenShot>();
  shot->width = 640;
  shot->height = 960;
  world.RunFrames(1);
  EXPECT_FALSE(shot->enabled());  // disables itself when it starts
  engine::Input::KeyDown("g");
  world.RunFrames(1);
  EXPECT_TRUE(shots.empty());
  engine::Input::KeyUp("g");
  shot->SetEnabled(true);
  // The key is released for a frame between presses, so the second one counts as new. The file
  // names end in 0 and 1, and the stored number is left at 2, the next to use.
  for (int i = 0; i < 2; ++i) {
    engine::Input::KeyDown("g");
    world.RunFrames(1);
    engine::Input::KeyUp("g");
    world.RunFrames(1);
  }
  EXPECT_EQ(shots, (std::vector<std::string>{"ScreenShot-640X960-0.png", "ScreenShot-640X960-1.png"}));
  EXPECT_EQ(Prefs::GetInt("number"), 2);
  engine::Device::Reset();
}

}  // namespace
