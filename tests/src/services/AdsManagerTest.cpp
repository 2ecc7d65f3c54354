/*
 * Checks how ad networks are picked by weight, which configuration is in force after a start, and
 * how shown ads report back. The configuration tests boot a game against a small HTTP server on
 * loopback and compare versions, stored preferences and the text given to the activity. The tests
 * of showing build on that boot with the built-in configuration, then play the platform's part by
 * sending messages to the ads manager. Network answers need real time, so those tests step the
 * game until the answer has been handled; the other waits are counted in frames.
 */
#include "services/AdsManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <climits>
#include <mutex>
#include <thread>

#include "core/KelvoManager.h"
#include "engine/base/Random.h"
#include "engine/json/Json.h"
#include "engine/platform/Http.h"
#include "engine/platform/Prefs.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "localization/LocalizationManager.h"

namespace {

using engine::GameObject;
using Kelvora::Bridge::AdsConfig;
using Kelvora::Bridge::AdsData;
using Kelvora::Bridge::AdsIds;
using Kelvora::Bridge::AdsManager;
using Kelvora::Manager::GameSettings;
using Kelvora::Manager::KelvoManager;

// Takes the list by value and moves it, so the tables below can pass braces directly.
AdsIds Ids(int weight, std::vector<std::string> ids) {
  AdsIds a;
  a.weight = weight;
  a.adsIds = std::move(ids);
  return a;
}

// A network without placements takes no part, and its weight is left out of the sum. In "empty
// list first" the 5 is dropped and the remaining 1 and 1 share equally. In "sum past int" the
// weights add up to 4294967294, more than an int holds.
TEST(AdsWeightTest, PicksInProportionAmongNetworksWithPlacements) {
  struct Case {
    const char* name;
    std::vector<AdsIds> list;
    // Must have one entry for each entry of the list, because both are read with the same index.
    std::vector<double> shares;  // expected share of each position; all 0: the pick is -1
  };
  const Case cases[] = {
      {"0:3:1", {Ids(0, {"a"}), Ids(3, {"b"}), Ids(1, {"c"})}, {0, 0.75, 0.25}},
      {"empty list first", {Ids(5, {}), Ids(1, {"b"}), Ids(1, {"c"})}, {0, 0.5, 0.5}},
      {"empty list between", {Ids(1, {"a"}), Ids(9, {}), Ids(1, {"c"})}, {0.5, 0, 0.5}},
      {"all zero", {Ids(0, {"a"}), Ids(0, {"b"})}, {0, 0}},
      {"sum past int", {Ids(INT_MAX, {"a"}), Ids(INT_MAX, {"b"})}, {0.5, 0.5}},
      {"nothing", {}, {}},
  };
  // For a share of one half, the spread of the measured share over 40000 draws is 0.0025. The
  // tolerance of 0.015 is six times that.
  const int draws = 40000;
  for (const auto& c : cases) {
    // A fixed seed makes the counts the same on each run.
    engine::Random::Seed(77);
    std::vector<int> counts(c.list.size(), 0);
    int none = 0;
    for (int i = 0; i < draws; ++i) {
      const int at = AdsManager::GetAdsByWeight(c.list);
      if (at < 0) ++none;
      else ++counts[static_cast<size_t>(at)];
    }
    // What is left after subtracting the shares is the expected share of -1. It comes out near 0
    // or exactly 1, as in 1 - 0.75 - 0.25 = 0, so comparing with 0.5 is enough.
    double expectedNone = 1;
    for (size_t i = 0; i < counts.size(); ++i) {
      expectedNone -= c.shares[i];
      if (c.shares[i] == 0) EXPECT_EQ(counts[i], 0) << c.name << " position " << i;
      else EXPECT_NEAR(counts[i] / double(draws), c.shares[i], 0.015) << c.name << " position " << i;
    }
    EXPECT_EQ(none, expectedNone > 0.5 ? draws : 0) << c.name;
  }
}

// The ads-configuration endpoint on loopback: answers with what the test sets.
class AdsServer {
 public:
  // The handler runs on the server's thread while the test reads and writes the same members, so
  // they are used under the mutex. The constructor returns only once the server accepts requests.
  AdsServer() {
    server_.Get("/ads/update.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Keeps the raw text after the question mark, so the tests can compare the order and
      // spelling of the parameters.
      queries_.push_back(req.params.empty() ? "" : req.target.substr(req.target.find('?') + 1));
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    // The system picks a free port, so parallel runs do not get in each other's way.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AdsServer() { Stop(); }
  // May be called twice: a test stops the server early and the destructor calls this again. After
  // the join the thread is no longer joinable, and the second call returns at once.
  void Stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }
  // Holds for the requests that come after it, so it is called before the game starts.
  void Answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  // Returns a copy made under the lock, which the caller can read while the server goes on.
  std::vector<std::string> queries() {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ads/update.php"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  std::vector<std::string> queries_;
};

// Derives the ids from the key: "first" gives "first-app", "first-banner" and "first-video". The
// banner weight is 1; only the video weight varies.
AdsData Network(const std::string& key, int videoWeight) {
  AdsData d;
  d.key = key;
  d.appid = key + "-app";
  d.bannerAds = Ids(1, {key + "-banner"});
  d.rewardedVideoAds = Ids(videoWeight, {key + "-video"});
  return d;
}

// Written by the same ToJson() that the expected values use, so texts can be compared as a whole.
std::string RemoteConfig(int version) {
  AdsConfig c;
  c.version = version;
  c.adsDatas = {Network("remote", 1)};
  return engine::ToJson(c);
}

// Steps `runtime` until `done` holds, letting its transfers make progress; false after 10 s.
bool Pump(engine::Runtime& runtime, const std::function<bool()>& done) {
  // The limit is in real time, because the transfer does not follow the game's clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  engine::Http& http = engine::Http::Of(runtime);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Waiting only makes sense with a transfer under way. The step after it gives the game a
    // chance to handle what has arrived.
    if (http.pending() > 0) http.Wait(2);
    runtime.Step(1.0f / 60);
  }
  return true;
}

class AdsManagerTest : public ::testing::Test {
 protected:
  // The built-in version is 3, and the remote answers in the tests lie below, at or above it.
  void SetUp() override {
    settings = std::make_shared<GameSettings>();
    settings->gameId = "crowd";
    settings->adsConfig.version = 3;
    settings->adsConfig.adsDatas = {Network("first", 5), Network("second", 1)};
    // Both addresses lead to the same server, so the language chosen does not matter.
    settings->adsHostEnUrl = settings->adsHostZhUrl = server.Url();
    // The custom settings are static and would outlive a test. They are cleared before and after,
    // so that an override reaches only the test that sets it.
    Kelvora::Manager::CustomSettings::customSettings.reset();
  }
  void TearDown() override { Kelvora::Manager::CustomSettings::customSettings.reset(); }

  // A central manager with its localization child (the endpoint is chosen by language).
  void Start(engine::Runtime& runtime) {
    // The runtime is a parameter because some tests start more than one game in a row. All of them
    // share the world's scripted activity, so its calls add up until they are cleared.
    runtime.scenes().SetBuildList({{"Start", [this] {
                                      auto* go = GameObject::Create("KelvoManager");
                                      go->SetActive(false);
                                      go->AddComponent<KelvoManager>()->gameSettings = settings;
                                      GameObject::Create("Localization", go->transform())
                                          ->AddComponent<Kelvora::Localization::LocalizationManager>();
                                      go->SetActive(true);
                                    }},
                                   {"Main", [] {}}});
    runtime.LoadFirstScene(0);
  }
  engine::ScriptedActivity& activity() { return engine::testing::Activity(world); }
  std::vector<std::string> InitAdsConfigs() {
    std::vector<std::string> out;
    for (auto& call : activity().CallsTo("initAds")) out.push_back(call.args.at(0).AsString());
    return out;
  }
  // Boots and waits for the remote answer to have been handled (or the step to have stopped).
  void BootAndAnswer(engine::Runtime& runtime, int status, const std::string& body) {
    // The answer is set before the start, because the game asks for it while booting.
    server.Answer(status, body);
    Start(runtime);
    for (int i = 0; i < 2; ++i) runtime.Step(1.0f / 60);
    // A start ends in one of two ways: the activity is initialized or an unusable answer is
    // logged. Waiting for either keeps the failing case from running into the time limit.
    Pump(runtime, [&] {
      return activity().CountCalls("initAds") > 0 || world.CountLog(engine::LogLevel::Error, "ads-configuration answer") > 0;
    });
    // Two more steps give a second initialization the chance to show up in the counts.
    for (int i = 0; i < 2; ++i) runtime.Step(1.0f / 60);
  }
  void BootAndAnswer(int status, const std::string& body) { BootAndAnswer(world.runtime(), status, body); }

  // The members are destroyed in reverse order, so the world is gone before the server it talks
  // to.
  AdsServer server;
  std::shared_ptr<GameSettings> settings;
  engine::testing::World world;
};

// Only a greater version replaces the built-in one. An equal or lower version and an empty answer
// keep version 3 and still initialize the activity. An answer that is not JSON also keeps it, but
// logs an error and leaves the activity uninitialized.
TEST_F(AdsManagerTest, RemoteConfigurationByVersion) {
  // Taken before any boot, so it is the text of the untouched built-in configuration.
  const std::string builtIn = engine::ToJson(settings->adsConfig);
  struct Case {
    const char* name;
    int status;
    std::string body;
    int inForce;         // version in force afterwards
    bool stored;         // the raw answer is kept under the preference key
    bool initAds;        // the activity got the configuration in force
  };
  const Case cases[] = {
      {"equal", 200, RemoteConfig(3), 3, false, true},
      {"lower", 200, RemoteConfig(2), 3, false, true},
      {"empty error answer", 500, "", 3, false, true},
      {"not json", 502, "<html>Bad Gateway</html>", 3, false, false},
      {"greater", 200, " " + RemoteConfig(4) + "\n", 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A stored configuration from one case would be in force in the next, and old log lines and
    // calls would be counted again.
    engine::Prefs::DeleteAll();
    world.ClearLog();
    activity().ClearCalls();
    engine::Runtime launch;  // a fresh game each time
    BootAndAnswer(launch, c.status, c.body);
    auto* ads = KelvoManager::adsManager();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->adsConfig.version, c.inForce);
    // The greater answer has a space before it and a line break after it. The preference must hold
    // them too, which shows that the text is kept as received.
    EXPECT_EQ(engine::Prefs::GetString(AdsManager::PLAYER_PREF_ADS_CONFIG_KEY), c.stored ? c.body : "");
    // The activity gets the configuration written out anew, without the surrounding space.
    const std::string sent = c.stored ? RemoteConfig(4) : builtIn;
    EXPECT_EQ(InitAdsConfigs(), c.initAds ? std::vector<std::string>{sent} : std::vector<std::string>{});
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "ads-configuration answer"), c.initAds ? 0 : 1);
  }
  // No channel is set in this test, so the query ends after the platform.
  EXPECT_EQ(server.queries().back(), "appid=crowd&platform=android");
}

TEST_F(AdsManagerTest, StoredConfigurationIsInForceAtTheNextStartBeforeAnyAnswer) {
  settings->adsChannel = "store-a";
  {
    // The block ends the first game before the preferences are closed, as at a real exit.
    engine::Runtime first;
    BootAndAnswer(first, 200, RemoteConfig(9));
    ASSERT_EQ(KelvoManager::adsManager()->adsConfig.version, 9);
  }
  // A channel in the settings is added as the last parameter.
  EXPECT_EQ(server.queries().back(), "appid=crowd&platform=android&channel=store-a");
  engine::Prefs::Close();  // a normal shutdown flushes; the next launch reads the file again

  // The next launch: the server is gone, so the stored version is the one in force throughout.
  server.Stop();
  engine::Runtime next;
  Start(next);
  next.Step(1.0f / 60);
  next.Step(1.0f / 60);  // the ads manager's first-active step: no answer can have come yet
  EXPECT_EQ(KelvoManager::adsManager()->adsConfig.version, 9);
  EXPECT_EQ(KelvoManager::adsManager()->adsConfig.adsDatas.at(0).key, "remote");
  // Drops the initialization left over from the first launch. Otherwise the wait below would be
  // over at once.
  activity().ClearCalls();
  Pump(next, [&] { return activity().CountCalls("initAds") > 0; });
  // Unreachable: kept, and the activity is still initialized.
  ASSERT_EQ(InitAdsConfigs(), std::vector<std::string>{RemoteConfig(9)});
}

TEST_F(AdsManagerTest, DamagedStoredConfigurationFallsBackToTheBuiltInOne) {
  // The text breaks off after the colon and cannot be read as JSON.
  engine::Prefs::SetString(AdsManager::PLAYER_PREF_ADS_CONFIG_KEY, "{\"version\":");
  // An empty answer brings no configuration of its own, so the version 3 checked next can only be
  // the built-in one.
  BootAndAnswer(500, "");
  EXPECT_EQ(KelvoManager::adsManager()->adsConfig.version, 3);
  EXPECT_EQ(InitAdsConfigs(), std::vector<std::string>{engine::ToJson(settings->adsConfig)});
}

// With custom settings present, the remote endpoint is not asked and the activity is not
// initialized.
TEST_F(AdsManagerTest, CustomSettingsTakeOverWithoutAskingOrInitializing) {
  auto custom = std::make_shared<Kelvora::Manager::CustomSettings>();
  custom->adsConfig.version = 42;
  Kelvora::Manager::CustomSettings::customSettings = custom;
  // Version 50 would win if it were fetched, so 42 afterwards shows that it was not.
  server.Answer(200, RemoteConfig(50));
  // BootAndAnswer() does not fit here. Neither of the two signs it waits for will come, and it
  // would run for its full 10 seconds.
  Start(world.runtime());
  world.RunFrames(2);
  Pump(world.runtime(), [&] { return engine::Http::Of(world.runtime()).pending() == 0; });
  EXPECT_EQ(KelvoManager::adsManager()->adsConfig.version, 42);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Info, "custom adsconfig's version is 42"), 1);
  EXPECT_TRUE(server.queries().empty());
  EXPECT_EQ(activity().CountCalls("initAds"), 0);
}

// The ads manager of a booted game, with an activity that has videos on the networks in `ready`.
class AdsShowTest : public AdsManagerTest {
 protected:
  // The empty answer leaves the built-in networks in force: "first" with video weight 5 and
  // "second" with 1.
  void SetUp() override {
    AdsManagerTest::SetUp();
    BootAndAnswer(500, "");
    ads = KelvoManager::adsManager();
    ASSERT_NE(ads, nullptr);
    // The first argument is a network's key, so readiness is answered for each network on its own.
    activity().Handle("isRewardedVideoAdReady", [this](const engine::ActivityArgs& args) {
      return std::find(ready.begin(), ready.end(), args.at(0).AsString()) != ready.end();
    });
    // Removes the initialization call of the boot, so the tests count only their own calls.
    activity().ClearCalls();
  }
  // Sends by object and method name, the way the platform side reaches the game, and runs a frame
  // so that the message has been handled on return.
  void Send(const std::string& method, const std::string& arg = "") {
    engine::ActivityBridge::SendMessage("AdsManager", method, arg);
    world.RunFrames(1);
  }
  std::vector<std::string> CustomEvents() {
    std::vector<std::string> out;
    for (auto& call : activity().CallsTo("customEvent"))
      out.push_back(call.args.at(0).AsString() + " " + call.args.at(1).AsString());
    return out;
  }

  AdsManager* ads = nullptr;
  std::vector<std::string> ready;
  std::vector<bool> results;
  // Adds one entry per callback, so the tests see both the result and how often it was delivered.
  AdsManager::Callback record = [this](bool rewarded) { results.push_back(rewarded); };
};

TEST_F(AdsShowTest, OnlyTheReadyNetworkShowsAndTheDismissalDecides) {
  ready = {"second"};
  // One ready network is enough for the query to be true.
  EXPECT_TRUE(ads->IsRewardedVideoAdReady(0));
  // If readiness were ignored, "second" would win a draw with a chance of only 1 in 6, so 20 wins
  // in a row would not happen by luck.
  for (int i = 0; i < 20; ++i) {  // whatever the draw, the first network's weight counts for nothing
    activity().ClearCalls();
    ads->ShowRewardedVideoAd(record, 2);
    auto shows = activity().CallsTo("showRewardedVideoAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].args, (engine::ActivityArgs{"second", 2}));
  }
  EXPECT_EQ(CustomEvents().back(), R"(adsShow {"eventData":[{"key":"adType","value":"RewardedVideo"}]})");

  Send("OnRewardedVideoAdDismissed");  // no reward report first
  // Twenty videos were started without a dismissal, yet there is one result. A new start replaces
  // the pending callback, and the replaced one is not told.
  EXPECT_EQ(results, std::vector<bool>{false});
  // The first dismissal used up the callback, so the second has nobody to tell.
  Send("OnRewardedVideoAdDismissed");
  EXPECT_EQ(results, std::vector<bool>{false});

  ads->ShowRewardedVideoAd(record, 0);
  // The reward report alone gives no result; it is remembered until the dismissal delivers true.
  Send("OnRewardedVideoAdDidRewardUser");
  Send("OnRewardedVideoAdDismissed");
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

// Here one message carries both the dismissal and the reward. The result event is sent only for a
// rewarded video, and the "clicked" entry may be missing.
TEST_F(AdsShowTest, SingleDismissalReportCarriesTheResult) {
  ready = {"first", "second"};
  struct Case {
    const char* arg;
    std::vector<bool> results;
    bool resultEvent;
  };
  const Case cases[] = {
      {R"({"clicked":true,"rewarded":true})", {true}, true},
      {R"({"clicked":false,"rewarded":false})", {false}, false},
      {R"({"rewarded":true})", {true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    results.clear();
    activity().ClearCalls();
    ads->ShowRewardedVideoAd(record, 0);
    Send("OnAdsDismissed", c.arg);
    EXPECT_EQ(results, c.results);
    const std::string resultEvent = R"(rewardedVideoResult {"eventData":[{"key":"rewardedVideoResult","value":"true"}]})";
    // Without a reward, the last event is still the one sent when the video was shown.
    EXPECT_EQ(CustomEvents().back() == resultEvent, c.resultEvent);
    EXPECT_EQ(world.CountLog(engine::LogLevel::Info, std::string("Callback from iOS ... ") + c.arg), 1);
  }
  results.clear();
  activity().ClearCalls();
  Send("OnAdsDismissed", R"({"rewarded":true})");  // nothing pending: no event, no call
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(CustomEvents().empty());
}

// The two checks differ. If no network is ready, the call ends before anything is recorded. If
// networks are ready but their weights are 0, the event is sent and the callback is kept, but no
// network is picked to show a video.
TEST_F(AdsShowTest, NothingShowsWithoutAReadyNetworkOrWeight) {
  ready = {};
  ads->ShowRewardedVideoAd(record, 0);  // not ready: no event, no call, no callback
  EXPECT_TRUE(CustomEvents().empty());
  EXPECT_EQ(activity().CountCalls("showRewardedVideoAd"), 0);

  ready = {"first", "second"};
  for (auto& data : ads->adsConfig.adsDatas) data.rewardedVideoAds.weight = 0;
  ads->ShowRewardedVideoAd(record, 0);
  EXPECT_EQ(activity().CountCalls("showRewardedVideoAd"), 0);
  EXPECT_EQ(CustomEvents().size(), 1u);  // counted as shown, and left pending
  ASSERT_TRUE(ads->callback);
  // The pending callback can still be answered by a dismissal, and it gets false.
  Send("OnRewardedVideoAdDismissed");
  EXPECT_EQ(results, std::vector<bool>{false});

  // An interstitial request must not run the callback, so the number of results stays at 1.
  ads->ShowInterstitialAd(record, 0);
  EXPECT_FALSE(ads->IsInterstitialAdReady(0));
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdsShowTest, BannerAndNativeAd) {
  // While a banner is up, a second request does nothing and sends no event.
  activity().Answer("isBannerAdShown", true);
  ads->ShowBannerAd(0);
  EXPECT_TRUE(CustomEvents().empty());
  EXPECT_EQ(activity().CountCalls("showBannerAd"), 0);

  activity().Answer("isBannerAdShown", false);
  // Without placements the first network drops out, so the pick is certain to be "second" and no
  // seed is needed.
  ads->adsConfig.adsDatas[0].bannerAds.adsIds.clear();
  ads->ShowBannerAd(1);
  EXPECT_EQ(CustomEvents(), std::vector<std::string>{R"(adsShow {"eventData":[{"key":"adType","value":"Banner"}]})"});
  ASSERT_EQ(activity().CountCalls("showBannerAd"), 1);
  EXPECT_EQ(activity().CallsTo("showBannerAd")[0].args, (engine::ActivityArgs{"second", 1}));

  activity().ClearCalls();
  // These three lead to one call each, checked in this order. Hiding a native ad passes an empty
  // text as its first argument, and "Refresh" passes the configuration in force.
  ads->HideBannerAd();
  ads->HideNativeAd(3);
  Send("Refresh");
  ASSERT_EQ(activity().calls().size(), 3u);
  EXPECT_EQ(activity().calls()[0].method, "hideBannerAd");
  EXPECT_EQ(activity().calls()[1].args, (engine::ActivityArgs{"", 3}));
  EXPECT_EQ(activity().calls()[2].args, (engine::ActivityArgs{engine::ToJson(ads->adsConfig)}));
}

TEST_F(AdsShowTest, ACallbackMayStartTheNextVideo) {
  ready = {"first"};
  int shown = 0;
  // The second video is started while the first one's callback is still running. The manager has
  // to let go of the first callback before it runs it, or it would wipe out the new one.
  ads->ShowRewardedVideoAd([&](bool) { ++shown; ads->ShowRewardedVideoAd([&](bool) { ++shown; }, 0); }, 0);
  Send("OnRewardedVideoAdDismissed");
  // Only the outer callback has run; the inner one waits for a dismissal of its own.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(ads->callback);  // the second one's, not cleared by the first dismissal
  Send("OnRewardedVideoAdDismissed");
  EXPECT_EQ(shown, 2);
}

// Covers a platform without an activity. The start-up and the requests have to get through without
// a crash and without running the callback.
TEST(AdsNoActivityTest, QueriesAreFalseAndNothingIsCalledBack) {
  engine::testing::World world;
  engine::ActivityBridge::SetCurrent(nullptr);
  auto* ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
  // The network has weight and placements, so the false answers come from the missing activity and
  // not from an empty configuration.
  ads->adsConfig.adsDatas = {Network("first", 1)};
  bool called = false;
  ads->ShowRewardedVideoAd([&](bool) { called = true; }, 0);
  ads->ShowBannerAd(0);
  EXPECT_FALSE(ads->IsRewardedVideoAdReady(0));
  EXPECT_FALSE(ads->IsBannerAdShown());
  world.RunFrames(3);  // no central manager: the start-up completes at once, with no one to tell
  EXPECT_FALSE(called);
}

}  // namespace
