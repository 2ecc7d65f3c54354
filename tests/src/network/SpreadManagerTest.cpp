/*
 * Checks how the cross-promotion manager picks its app, reacts to a tap, fetches the next app and
 * keeps its pictures on disk. The first test exercises the file name rule alone; the others boot a
 * manager through the shared fixture. Settings, stored preferences and platform answers that the
 * boot should see are put in place before Boot(). Requests go to a loopback server, and its list
 * of seen targets shows what was fetched and in what order.
 */
#include "network/SpreadManager.h"

#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "SpreadFixture.h"

namespace spread_test {
namespace {

using engine::Files;
using engine::Paths;

// The name is what follows the last "/", with a query kept as part of it; an empty result means
// refused.
TEST(SpreadFileName, LastSegmentOrRefused) {
  // One character more than the longest accepted name of 255.
  const std::string longName(256, 'a');
  const struct {
    std::string url, name;
  } cases[] = {
      {"http://host/a/b.png", "b.png"},
      {"icon", "icon"},
      {"http://host/a/b.png?v=2", "b.png?v=2"},
      {"http://host/" + std::string(255, 'a'), std::string(255, 'a')},
      // Refused: the whole URL of one ending in "/" holds separators; the rest leave the folder,
      // hide behind control characters, or would overwrite the framework's own files.
      {"http://host/files/", ""},
      {"", ""},
      {"http://host/.", ""},
      {"http://host/..", ""},
      {"..", ""},
      {"http://host/a\\..\\b.png", ""},
      {std::string("http://host/a\0b.png", 19), ""},
      {"http://host/a\x1b[2Jb.png", ""},
      {"http://host/a\nb.png", ""},
      {"http://host/" + longName, ""},
      {"http://host/kelvora.sav", ""},
      {"http://host/prefs.json", ""},
      {"http://host/device-id", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SpreadManager::GetFileName(c.url), c.name) << c.url;
}

// The built-in app names its pictures without a web address, so they resolve without the server.
TEST_F(SpreadTest, SettingsAppWithBuiltinPicturesDownloadsNothing) {
  Boot();
  ASSERT_NE(spread(), nullptr);
  ASSERT_NE(spread()->spreadConfig(), nullptr);
  EXPECT_EQ(spread()->GetAppName(), "Blocks");
  EXPECT_EQ(spread()->marketInfo().marketId, "desktop");
  EXPECT_FALSE(spread()->isMarketInstalled);
  EXPECT_EQ(engine::testing::Activity(world).CallsTo("isPackageInstalled").at(0).args,
            engine::ActivityArgs{"org.market"});
  ASSERT_NE(spread()->GetAppIcon(), nullptr);
  EXPECT_EQ(spread()->GetAppIcon()->name, "Knob");
  EXPECT_EQ(spread()->GetAppCover()->name, "White");  // English
  // Frames in which an unwanted download would have time to start.
  world.RunFrames(5);
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(SpreadTest, NoManagerWithTheSwitchOff) {
  settings->switchers = {{Kelvora::Manager::SwitcherType::SPREAD, false}};
  Boot();
  EXPECT_EQ(spread(), nullptr);
}

// Step 4 and the name "Stored" differ from the settings' 0 and "Blocks", so the source of the app
// is plain. The preference has to be written before the boot.
TEST_F(SpreadTest, StoredAppReplacesTheSettingsOne) {
  SpreadConfig stored = BuiltinApp(4);
  stored.enName = "Stored";
  engine::Prefs::SetString(SpreadManager::PREF_KEY_SPREAD_CONFIG, engine::ToJson(stored));
  engine::testing::Activity(world).Answer("isPackageInstalled", true);
  Boot();
  EXPECT_EQ(spread()->GetAppName(), "Stored");
  EXPECT_EQ(spread()->spreadConfig()->step, 4);
  EXPECT_TRUE(spread()->isMarketInstalled);
}

// No answer is set for the package query, so the market counts as not installed and the web link
// is opened.
TEST_F(SpreadTest, TapWithStepZeroOnlyOpensTheLink) {
  Boot();
  spread()->DoSpread();
  world.RunFrames(5);
  EXPECT_EQ(engine::Device::openedUrls(), std::vector<std::string>{"https://blocks.example/app"});
  EXPECT_TRUE(server.seen().empty());
  EXPECT_EQ(SpreadEvents(), std::vector<std::string>{"spread"});
}

// The whole round: the tap opens the market link, asks for the next app, stores it and downloads
// its three pictures.
TEST_F(SpreadTest, TapWithStepTwoStoresTheNextAppAndDownloadsItsPictures) {
  settings->spreadConfig = BuiltinApp(2);
  engine::testing::Activity(world).Answer("isPackageInstalled", true);
  // Three different widths, so that a sprite's width tells which picture it came from.
  const std::string icon = Png(3), en = Png(4), zh = Png(5);
  ServeFile("icon.png", icon);
  ServeFile("cover-en.png", en);
  ServeFile("cover-zh.png", zh);
  const std::string base = server.Url("/files/");
  const std::string next = R"({"zhName":"城堡","enName":"Castle","appId":"castle","iconUrl":")" + base +
                           R"(icon.png","converZhUrl":")" + base + R"(cover-zh.png","converEnUrl":")" + base +
                           R"(cover-en.png","marketUrl":"market://details?id=castle","marketWebUrl":"https://castle.example","step":0})";
  ServeNextApp(next);
  Boot();
  int updates = 0;
  // The event is static and the handler refers to a local; the fixture's SetUp clears the event
  // before the next test.
  SpreadManager::SpreadAppUpdated.Add([&] { ++updates; });

  spread()->DoSpread();
  EXPECT_EQ(engine::Device::openedUrls(), std::vector<std::string>{"market://details?id=blocks"});
  // One request for the app and three for its pictures. The wait also lasts until no transfer is
  // pending, so the files can be checked next.
  ASSERT_TRUE(WaitForRequests(4));
  EXPECT_EQ(Targets(), (std::vector<std::string>{"/spread/update.php?marketId=desktop&spreadStep=2", "/files/icon.png",
                                                  "/files/cover-en.png", "/files/cover-zh.png"}));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(engine::Prefs::GetString(SpreadManager::PREF_KEY_SPREAD_CONFIG), next);  // the raw text
  EXPECT_EQ(spread()->GetAppName(), "Castle");
  // The Chinese cover is kept too, though the game runs in English.
  EXPECT_EQ(Files::ReadAllText(Paths::persistentDataPath() / "cover-zh.png"), zh);
  ASSERT_NE(spread()->GetAppIcon(), nullptr);
  EXPECT_EQ(spread()->GetAppIcon()->texture->width, 3);
  EXPECT_EQ(spread()->GetAppCover()->texture->width, 4);  // English
  EXPECT_EQ(spread()->GetAppIcon()->pivot, glm::vec2(0.5f));

  // Only missing pictures are fetched again; a step of 0 asks for nothing more.
  Files::Delete(Paths::persistentDataPath() / "cover-en.png");
  // The cover is read from disk when asked for, so a deleted file gives none until it is fetched
  // again.
  EXPECT_EQ(spread()->GetAppCover(), nullptr);
  spread()->VerifySpreadResource();
  spread()->DoSpread();
  // The count runs from the start of the test: the four before and the one missing cover. The tap
  // adds none, as the new app's step is 0.
  ASSERT_TRUE(WaitForRequests(5));
  EXPECT_EQ(Targets().back(), "/files/cover-en.png");
  EXPECT_EQ(Targets().size(), 5u);
  // Fetching a missing picture again does not announce a new app.
  EXPECT_EQ(updates, 1);
}

TEST_F(SpreadTest, AnswersThatAreNoAppChangeNothing) {
  settings->spreadConfig = BuiltinApp(1);
  Boot();
  int updates = 0;
  SpreadManager::SpreadAppUpdated.Add([&] { ++updates; });
  size_t asked = 0;
  for (const char* answer : {"", "not json", "[1,2]", "null"}) {
    ServeNextApp(answer);
    spread()->RequestNextSpreadApp();
    // `asked` grows with each answer because the server's list is never emptied.
    ASSERT_TRUE(WaitForRequests(++asked)) << answer;
  }
  // A refused connection as well.
  settings->spreadHostEnUrl = "http://127.0.0.1:" + std::to_string(kelvora::testing::ClosedPort()) + "/spread/update.php";
  spread()->RequestNextSpreadApp();
  // This request never reaches the server, so the wait is for the transfer to end, not for a
  // count.
  ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return !engine::Http::Current()->pending(); }));
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(spread()->GetAppName(), "Blocks");
  // Nothing stored, so a bad answer cannot replace the settings' app at a later boot.
  EXPECT_FALSE(engine::Prefs::HasKey(SpreadManager::PREF_KEY_SPREAD_CONFIG));
}

// The icon would land on a framework file and the English cover has no file name; the Chinese
// cover is the control that is still fetched.
TEST_F(SpreadTest, UnsafePictureNamesAreNeitherFetchedNorRead) {
  SpreadConfig app = BuiltinApp();
  app.iconUrl = server.Url("/files/prefs.json");
  app.converEnUrl = server.Url("/files/");
  app.converZhUrl = server.Url("/files/zh.png");
  settings->spreadConfig = app;
  ServeFile("zh.png", Png(2));
  Files::WriteAllText(Paths::persistentDataPath() / "prefs.json", "{}");
  Boot();
  ASSERT_TRUE(WaitForRequests(1));
  EXPECT_EQ(Targets(), std::vector<std::string>{"/files/zh.png"});
  EXPECT_EQ(spread()->GetAppIcon(), nullptr);
  EXPECT_EQ(spread()->GetAppIcon(), nullptr);
  EXPECT_EQ(spread()->GetAppCover(), nullptr);
  // One warning although the icon was asked for twice: a refused URL is reported once. The total
  // of 2 below is one for the icon and one for the English cover.
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "/files/prefs.json"), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "is not kept"), 2);
}

// LoadSprite looks up the URL's file name in the data folder: one file cannot be decoded, one does
// not exist, and an empty URL gives no name.
TEST_F(SpreadTest, MissingOrUndecodablePictureGivesNone) {
  Boot();
  Files::WriteAllText(Paths::persistentDataPath() / "broken.png", "not a picture");
  EXPECT_EQ(spread()->LoadSprite("http://host/broken.png"), nullptr);
  EXPECT_EQ(spread()->LoadSprite("http://host/absent.png"), nullptr);
  EXPECT_EQ(spread()->LoadSprite(""), nullptr);
}

}  // namespace
}  // namespace spread_test
