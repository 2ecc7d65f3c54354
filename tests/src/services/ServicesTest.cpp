/*
 * Checks what the analytics and store components send to the activity and which URLs the device is
 * asked to open. Calls are read back by position, so the order in which a test triggers them is
 * part of what it checks. One analytics test calls the component directly, while the other raises
 * GameEvent signals and lets the central KelvoManager pass them on. Opened URLs are static Device
 * state that outlives a single call, so the store test clears them before and after its work.
 */
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/platform/Device.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/StoreManager.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;

// The component moves the pointer in, but a test that keeps its own shared_ptr still refers to the
// same settings object.
GameObject* AddManager(std::shared_ptr<GameSettings> settings) {
  auto* go = GameObject::Create("KelvoManager");
  go->SetActive(false);  // the settings first, as a scene file sets them
  go->AddComponent<KelvoManager>()->gameSettings = std::move(settings);
  go->SetActive(true);
  return go;
}

TEST(AnalyticsTest, CustomEventDataKeepsTheSendersOrder) {
  engine::testing::World world;
  auto* analytics = GameObject::Create("Analytics")->AddComponent<Kelvora::Analytics::AnalyticsManager>();
  analytics->CustomEvent("spread", {{"type", "view"}, {"name", "Crowd \"2\""}});
  analytics->CustomEvent("empty", {});
  // Unlike CustomEvent, which wraps its pairs in an eventData JSON array, MissionFail passes its
  // two strings as plain arguments.
  analytics->MissionFail("level-0-1", "defender");
  auto& activity = engine::testing::Activity(world);
  ASSERT_EQ(activity.calls().size(), 3u);
  EXPECT_EQ(activity.calls()[0].args,
            (engine::ActivityArgs{"spread", R"({"eventData":[{"key":"type","value":"view"},{"key":"name","value":"Crowd \"2\""}]})"}));
  EXPECT_EQ(activity.calls()[1].args, (engine::ActivityArgs{"empty", R"({"eventData":[]})"}));
  EXPECT_EQ(activity.calls()[2].args, (engine::ActivityArgs{"level-0-1", "defender"}));

  engine::ActivityBridge::SetCurrent(nullptr);
  analytics->MissionBegin("level-0-1");  // no activity: nothing, and nothing breaks
}

TEST(AnalyticsTest, LevelEventsReachTheActivityThroughTheAnalyticsManager) {
  engine::testing::World world;
  auto settings = std::make_shared<GameSettings>();
  // Gives the manager a category 0, the one the expected "level-0-2" ids refer to.
  settings->gameCategory.resize(1);
  auto* go = AddManager(settings);
  world.RunFrames(1);
  ASSERT_NE(KelvoManager::analyticsManager(), nullptr);
  ASSERT_NE(KelvoManager::storeManager(), nullptr);
  ASSERT_EQ(KelvoManager::adsManager(), GameObject::Find("AdsManager")->GetComponent<Kelvora::Bridge::AdsManager>());
  EXPECT_EQ(GameObject::Find("AdsManager")->transform()->parent(), go->transform());
  auto& activity = engine::testing::Activity(world);
  // Drops whatever was recorded during startup, so that the indices below count from the first
  // event raised here.
  activity.ClearCalls();
  // Selecting a level makes no call of its own: four events give three calls. It does fix the id
  // for the later ones, so index 2 in category 0 becomes "level-0-2" although LevelBegin and
  // LevelComplete carry no argument.
  GameEvent::LevelSelected.Invoke(2);
  GameEvent::LevelBegin.Invoke();
  GameEvent::LevelComplete.Invoke();
  GameEvent::LevelFail.Invoke("caught");
  ASSERT_EQ(activity.calls().size(), 3u);
  EXPECT_EQ(activity.calls()[0].method, "missionBegin");
  EXPECT_EQ(activity.calls()[1].method, "missionComplete");
  EXPECT_EQ(activity.calls()[1].args, engine::ActivityArgs{"level-0-2"});
  EXPECT_EQ(activity.calls()[2].args, (engine::ActivityArgs{"level-0-2", "caught"}));
}

TEST(StoreTest, ReviewOpensTheMarketPageOrTheWebPage) {
  engine::testing::World world;
  auto settings = std::make_shared<GameSettings>();
  settings->marketInfo.marketPackage = "com.market";
  settings->marketInfo.marketUrl = "market://details?id=crowd";
  settings->marketInfo.marketWebUrl = "https://market.example/crowd";
  auto* go = AddManager(settings);
  auto* store = go->AddComponent<Kelvora::Bridge::StoreManager>();
  auto& activity = engine::testing::Activity(world);
  engine::Device::ClearOpenedUrls();

  store->WriteReview();  // market app missing
  activity.Answer("isPackageInstalled", true);
  // The package now counts as installed, so this second request opens the market URL. The first
  // one, made without that answer, fell back to the web URL, which is why the web URL comes first
  // in the expected list.
  store->WriteReview();
  EXPECT_EQ(activity.CallsTo("isPackageInstalled").at(0).args, engine::ActivityArgs{"com.market"});
  EXPECT_EQ(engine::Device::openedUrls(),
            (std::vector<std::string>{"https://market.example/crowd", "market://details?id=crowd"}));

  engine::ActivityBridge::SetCurrent(nullptr);
  store->WriteReview();
  // With no current activity neither URL is opened, so the count stays at the two from before.
  EXPECT_EQ(engine::Device::openedUrls().size(), 2u);
  engine::Device::ClearOpenedUrls();
}

}  // namespace
