/*
 * Boots the game manager inside a test world and checks its start-up order, stored play count,
 * level progression, currencies, feature switches and custom settings. The fixture supplies fresh
 * settings and a scene list whose Start entry adds the manager; its first-active step then leads
 * on to Main. Tests that care about the state before that step load the first scene themselves and
 * advance frame by frame, while others use Boot. Events and custom settings are static and outlive
 * a world, so state changed there can reach a later test.
 */
#include "core/KelvoManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/Constants.h"
#include "core/GameEvent.h"
#include "core/GameSwitcher.h"
#include "engine/content/Template.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "network/WebRequest.h"
#include "persistence/GameSaveManager.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;
using Kelvora::Manager::SwitcherType;

// Holds nothing but a name: the tests here depend on how many levels a category has, not on what a
// level contains.
std::shared_ptr<engine::Template> Placeholder() {
  return engine::Template::Parse(engine::Json{{"name", "Level"}}, "test-level");
}

// Categories of 3 and 2 levels, every switch on, no screens.
std::shared_ptr<GameSettings> MakeSettings() {
  auto s = std::make_shared<GameSettings>();
  for (int n : {3, 2}) {
    Kelvora::Manager::CategoryInfo c;
    c.categoryName = "c" + std::to_string(n);
    for (int i = 0; i < n; ++i) c.levelObjects.push_back(Placeholder());
    s->gameCategory.push_back(std::move(c));
  }
  // Makes indexes 0 and 1 valid for the currency test.
  s->currencies.resize(2);
  return s;
}

// On return the manager is active and reachable through instance(), but its first-active step
// still waits for the next frame.
GameObject* AddManager(std::shared_ptr<GameSettings> settings, const char* name = "KelvoManager") {
  auto* go = GameObject::Create(name);
  go->SetActive(false);  // set the fields first, as a scene file does
  go->AddComponent<KelvoManager>()->gameSettings = std::move(settings);
  go->SetActive(true);
  return go;
}

class KelvoManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = MakeSettings();
    // The Start entry reads settings when the scene loads, not here, so a test can still replace
    // or clear them after SetUp.
    world.runtime().scenes().SetBuildList({
        {"Start", [this] { AddManager(settings); }},
        {"Main", [] { GameObject::Create("menu"); }},
        {"Game", [] { GameObject::Create("game"); }},
    });
  }
  // The first frame runs the manager's first-active step and ends with Main active; the second
  // gives Main a frame of its own.
  void Boot() {
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
  }
  KelvoManager* manager() { return KelvoManager::instance(); }

  // Declared before world and so destroyed after it, since the scene list in world captures this
  // fixture and reads settings.
  std::shared_ptr<GameSettings> settings;
  engine::testing::World world;
};

TEST_F(KelvoManagerTest, StartUpOrder) {
  world.runtime().LoadFirstScene(0);
  ASSERT_NE(manager(), nullptr);
  EXPECT_EQ(KelvoManager::gameSaveManager(), nullptr);  // nothing before the first-active step
  world.RunFrames(1);
  ASSERT_NE(KelvoManager::gameSaveManager(), nullptr);
  EXPECT_NE(KelvoManager::gameSaveManager()->gameSave, nullptr);  // loaded inside the add
  EXPECT_NE(KelvoManager::webRequest(), nullptr);
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Main");  // at the end of that frame
  EXPECT_EQ(GameObject::Find("KelvoManager"), manager()->gameObject());  // kept across the load
  auto& activity = engine::testing::Activity(world);
  ASSERT_EQ(activity.calls().size(), 2u);
  EXPECT_EQ(activity.calls()[0].method, "customEvent");
  EXPECT_EQ(activity.calls()[1].method, "removeSlash");
  EXPECT_TRUE(activity.calls()[1].args.empty());
  // Further frames show that removeSlash belongs to start-up and is not repeated per frame.
  world.RunFrames(5);
  EXPECT_EQ(activity.CountCalls("removeSlash"), 1);
}

// Without settings the manager still comes up, and its getters fall back to no scene, an empty URL
// and a feature that is off.
TEST_F(KelvoManagerTest, MissingSettingsIsLogged) {
  settings = nullptr;
  world.runtime().LoadFirstScene(0);
  world.RunFrames(1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Please assign KelvoSettings..."), 1);
  EXPECT_FALSE(manager()->mainScene().has_value());
  EXPECT_EQ(manager()->adsHostUrl(), "");
  EXPECT_FALSE(manager()->IsOn(SwitcherType::CATEGORY));
}

TEST_F(KelvoManagerTest, SecondManagerDestroysItselfAndLeavesTheFirst) {
  Boot();
  GameEvent::CategorySelected.Invoke(1);
  GameEvent::LevelSelected.Invoke(1);
  manager()->isTutorialShowing = true;
  auto* first = manager();
  // Start no longer adds a manager and Main now does, so loading Main brings a second one in
  // beside the one kept from Boot.
  world.runtime().scenes().SetBuildList({
      {"Start", [] {}},
      {"Main", [] { AddManager(MakeSettings(), "Second"); }},
  });
  world.runtime().scenes().LoadScene("Main");
  world.RunFrames(1);
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
  EXPECT_EQ(manager(), first);
  EXPECT_EQ(first->category(), 1);
  EXPECT_EQ(first->level(), 1);
  EXPECT_TRUE(first->isTutorialShowing);
  GameEvent::LevelSelected.Invoke(0);  // the duplicate unsubscribed on its way out
  EXPECT_EQ(first->level(), 0);
  world.RunFrames(2);
  EXPECT_EQ(world.runtime().scenes().activeSceneName(), "Main");
}

// The stored number is the one the next launch will report: the launches report 1, 2 and 3, and 4
// is left in the preferences. The inner scope destroys each runtime before Prefs closes.
TEST_F(KelvoManagerTest, PlayCountOverThreeLaunches) {
  std::vector<std::string> reported;
  for (int launch = 0; launch < 3; ++launch) {
    {
      engine::Runtime runtime;  // a fresh game over the same data folder
      runtime.scenes().SetBuildList({{"Start", [this] { AddManager(settings); }}, {"Main", [] {}}});
      runtime.LoadFirstScene(0);
      runtime.Step(1.0f / 60);
      // Calls pile up in the fixture's world across launches, so the last customEvent is the one
      // from this launch.
      auto calls = engine::testing::Activity(world).CallsTo("customEvent");
      ASSERT_FALSE(calls.empty());
      reported.push_back(calls.back().args[1].AsString());
    }
    engine::Prefs::Close();  // a normal shutdown flushes, the next launch reopens
  }
  EXPECT_EQ(reported[0], R"({"eventData":[{"key":"playTimes","value":"1"}]})");
  EXPECT_EQ(reported[1], R"({"eventData":[{"key":"playTimes","value":"2"}]})");
  EXPECT_EQ(reported[2], R"({"eventData":[{"key":"playTimes","value":"3"}]})");
  EXPECT_EQ(engine::Prefs::GetInt(Kelvora::Manager::Constants::PREF_KEY_PLAY_TIMES), 4);
}

TEST_F(KelvoManagerTest, Progression) {
  Boot();
  auto* m = manager();
  auto* save = KelvoManager::gameSaveManager();
  int saves = 0;
  auto id = Kelvora::GameSave::GameSaveManager::OnDataSaved.Add([&] { ++saves; });

  // A level without a result reads -1, so completing it with 1 counts as an improvement and
  // triggers a save.
  EXPECT_EQ(m->GetCurrentLevelSave()->value, -1);
  m->CompleteLevel(1);
  EXPECT_EQ(m->GetCurrentLevelSave()->value, 1);
  EXPECT_EQ(saves, 1);
  m->CompleteLevel(1);  // not better: nothing saved
  EXPECT_EQ(saves, 1);

  // First category complete: the next level is category 1, level 0, which now exists with -1.
  for (int l = 1; l < 3; ++l) save->GetUserPref(m->GetLevelName(0, l), -1).value = 1;
  m->FindNextLevel();
  EXPECT_EQ(m->category(), 1);
  EXPECT_EQ(m->level(), 0);
  // The fallback of 5 would come back if the entry were missing; getting -1 proves that
  // FindNextLevel had already created it.
  EXPECT_EQ(save->GetUserPref("level-1-0", 5).value, -1);
  EXPECT_TRUE(m->HasNextLevel());
  m->ForwardLevel();
  EXPECT_EQ(m->level(), 1);
  EXPECT_FALSE(m->HasNextLevel());  // last of two
  settings->gameCategory[1].unlimitLevel = true;
  EXPECT_TRUE(m->HasNextLevel());
  m->ForwardLevel();
  EXPECT_EQ(m->level(), 2);  // no bound test

  // Everything completed: ends on the last level of the last category.
  save->GetUserPref("level-1-0", -1).value = 1;
  save->GetUserPref("level-1-1", -1).value = 1;
  m->FindNextLevel();
  EXPECT_EQ(m->category(), 1);
  EXPECT_EQ(m->level(), 1);
  // The name comes from the two numbers alone; category 0 has only three levels.
  EXPECT_EQ(m->GetLevelName(0, 12), "level-0-12");
  Kelvora::GameSave::GameSaveManager::OnDataSaved.Remove(id);
}

TEST_F(KelvoManagerTest, Currencies) {
  world.runtime().LoadFirstScene(0);
  auto* m = manager();
  std::vector<std::pair<int, int>> raised;
  // Listeners receive the new balance and the currency index, not the amount that was added or
  // taken.
  auto id = GameEvent::CurrencyUpdated.Add([&](int balance, int index) { raised.emplace_back(balance, index); });
  m->UpdateCurrency(5, 0);  // no save manager yet: nothing
  EXPECT_EQ(m->GetCurrency(0), 0);
  EXPECT_TRUE(raised.empty());
  world.RunFrames(1);

  m->UpdateCurrency(3, 0);
  // Spending is not limited to what is there: 3 - 10 leaves -7, and the event reports it.
  m->ConsumeCurrency(10, 0);
  EXPECT_EQ(m->GetCurrency(0), -7);
  EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{3, 0}, {-7, 0}}));
  // This is 2^24 - 1. Adding 1 is still exact, but 2^24 + 1 has no 32-bit float value and rounds
  // back to 2^24.
  m->UpdateCurrency(16777215, 1);
  EXPECT_EQ(m->GetCurrency(1), 16777215);  // exact up to 2^24
  m->UpdateCurrency(1, 1);
  EXPECT_EQ(m->GetCurrency(1), 16777216);
  m->UpdateCurrency(1, 1);
  EXPECT_EQ(m->GetCurrency(1), 16777216);  // a 32-bit float stops counting by ones there
  GameEvent::CurrencyUpdated.Remove(id);
}

// CATEGORY follows its switch alone. DAILY_REWARD, SPIN_WHEEL and SHOP also need content, so a
// switch that is on with an empty list still reads as off, and so does a filled shop with its
// switch off.
TEST_F(KelvoManagerTest, EffectiveFeatureTest) {
  auto& s = *settings;
  using T = SwitcherType;
  struct Case {
    T type;
    bool switchOn;
    bool content;
    bool want;
  };
  const Case cases[] = {
      {T::CATEGORY, true, false, true},      {T::CATEGORY, false, false, false},
      {T::DAILY_REWARD, true, false, false}, {T::DAILY_REWARD, true, true, true},
      {T::SPIN_WHEEL, true, false, false},   {T::SPIN_WHEEL, true, true, true},
      {T::SHOP, true, false, false},         {T::SHOP, true, true, true},
      {T::SHOP, false, true, false},
  };
  world.runtime().LoadFirstScene(0);
  for (const auto& c : cases) {
    s.switchers = {{c.type, c.switchOn}};
    s.dailyRewardSetting.rewardCurrencies.assign(c.content ? 7 : 0, {});
    s.spinWheelSetting.rewardCurrencies.assign(c.content ? 6 : 0, {});
    s.shopItems.assign(c.content ? 1 : 0, {});
    // Must follow each change to switchers, because lookups answer from what Init took in.
    s.Init();
    EXPECT_EQ(manager()->IsOn(c.type), c.want) << static_cast<int>(c.type) << " " << c.switchOn << c.content;
  }
  s.switchers.clear();
  s.Init();
  EXPECT_FALSE(s.IsSwitcherOn(T::REVIEW));  // missing
}

// Init stops at the second RATE entry: RATE keeps its first value, true, DEBUG before the repeat
// stays on, and SHOP after it reads as off although it is listed as on.
TEST_F(KelvoManagerTest, DuplicateSwitcherKeepsTheEntriesBeforeIt) {
  settings->switchers = {{SwitcherType::RATE, true}, {SwitcherType::DEBUG, true}, {SwitcherType::RATE, false},
                         {SwitcherType::SHOP, true}};
  settings->Init();
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "listed twice"), 1);
  EXPECT_TRUE(settings->IsSwitcherOn(SwitcherType::RATE));
  EXPECT_TRUE(settings->IsSwitcherOn(SwitcherType::DEBUG));
  EXPECT_FALSE(settings->IsSwitcherOn(SwitcherType::SHOP));
}

void WriteStreaming(engine::testing::World& world, const std::string& text) {
  std::filesystem::create_directories(world.contentDir() / "streaming");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // runtime looks for it.
  std::ofstream(world.contentDir() / "streaming" / "settings.json") << text;
}

// What an ads manager added in the first-active step would see in its own first-active step.
struct AdsProbe : engine::Component {
  KV_COMPONENT(AdsProbe)
 public:
  // Static so the test can read it without holding the probe. -1 means OnStart has not run, -2
  // that it ran and found no custom settings; anything else is the version it saw.
  static inline int version = -1;
  void OnStart() override {
    auto custom = KelvoManager::customSettings();
    version = custom ? custom->adsConfig.version : -2;
  }
};
KV_DESCRIBE(AdsProbe, "test.AdsProbe", engine::Component) {}

TEST_F(KelvoManagerTest, CustomSettingsReachTheNextFirstActiveStep) {
  struct Case {
    const char* text;  // null: no file
    int want;          // -2: no custom settings
  };
  const Case cases[] = {{nullptr, -2}, {"", -2}, {"{not json", -2}, {R"({"adsConfig":{"version":7}})", 7}};
  for (const auto& c : cases) {
    // Custom settings are static, so without this a case could pass on values left by an earlier
    // world.
    Kelvora::Manager::CustomSettings::customSettings.reset();
    engine::testing::World w;
    if (c.text) WriteStreaming(w, c.text);
    w.runtime().scenes().SetBuildList({{"Start", [] { AddManager(MakeSettings()); }}, {"Main", [] {}}});
    w.runtime().LoadFirstScene(0);
    w.runtime().Step(1.0f / 60);  // the manager's first-active step sends the read
    // Joins as the ads manager does in that step: it first becomes active in the next frame.
    KelvoManager::instance()->gameObject()->AddComponent<AdsProbe>();
    AdsProbe::version = -1;
    w.runtime().Step(1.0f / 60);  // delivery (step 1), then the probe's first-active step (step 2)
    EXPECT_EQ(AdsProbe::version, c.want) << (c.text ? c.text : "(none)");
    if (c.text && std::string(c.text) == "{not json") {
      EXPECT_EQ(w.CountLog(engine::LogLevel::Error, "settings.json"), 1);
    }
  }
  Kelvora::Manager::CustomSettings::customSettings.reset();
}

}  // namespace

namespace {

// A switcher turns its own object off when the manager says the feature is off. SHOP is switched
// on here but has no items, so its object goes inactive, while RATE needs no content and stays.
// With no manager the object is left alone.
TEST_F(KelvoManagerTest, GameSwitcherFollowsItsSwitch) {
  settings->switchers = {{SwitcherType::RATE, true}, {SwitcherType::SHOP, true}};  // no shop items
  auto makeSwitched = [](const char* name, SwitcherType type) {
    auto* go = GameObject::Create(name);
    go->AddComponent<Kelvora::Manager::GameSwitcher>()->type = type;
    return go;
  };
  auto* alone = makeSwitched("alone", SwitcherType::RATE);
  world.RunFrames(1);  // no manager yet: left as it was
  EXPECT_TRUE(alone->activeSelf());
  Boot();
  auto* rate = makeSwitched("rate", SwitcherType::RATE);
  auto* shop = makeSwitched("shop", SwitcherType::SHOP);
  world.RunFrames(1);
  EXPECT_TRUE(rate->activeSelf());
  EXPECT_FALSE(shop->activeSelf());
}

}  // namespace

namespace {

// The URLs are built when a GameSettings is constructed, so changing the static host affects only
// objects made afterwards. It moves the ads URLs and leaves the spread URLs alone.
TEST(GameSettingsTest, DefaultEndpointsFollowTheHostSetting) {
  GameSettings loopback;
  EXPECT_EQ(loopback.adsHostZhUrl, "http://127.0.0.1:8089/ads/update.php");
  EXPECT_EQ(loopback.spreadHostEnUrl, "http://127.0.0.1:8089/spread/update.php");
  const std::string previous = GameSettings::adsEndpointHost;
  GameSettings::adsEndpointHost = "127.0.0.1:9000";
  GameSettings moved;
  EXPECT_EQ(moved.adsHostEnUrl, "http://127.0.0.1:9000/ads/update.php");
  EXPECT_EQ(moved.spreadHostZhUrl, "http://127.0.0.1:8089/spread/update.php");
  // The host is shared by the whole process, so it is put back for later tests.
  GameSettings::adsEndpointHost = previous;
}

}  // namespace
