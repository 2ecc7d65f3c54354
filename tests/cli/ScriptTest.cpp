// Scripts as a tester writes them, run by the shipped binary over the shipped game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using kelvora::testing::Output;

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kelvora-script-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the text to steps.kvs and runs it. The failure messages below begin with that file
  // name, so renaming it breaks them. A second call in one test overwrites the script but keeps
  // the data folder, and with it whatever the earlier run saved.
  Output Run(const std::string& script) {
    const fs::path file = dir / "steps.kvs";
    std::ofstream(file) << script;
    return RunFile(file);
  }
  /// Runs a script file in the scratch folder, where its screenshots land.
  Output RunFile(const fs::path& file, const std::string& options = "") {
    return kelvora::testing::Kelvora(
        "run --headless " + options + " --data-dir " + (dir / "data").string() + " --script " + file.string(), dir,
        "cd " + dir.string() + " &&");
  }
  static fs::path Shipped(const std::string& name) { return fs::path(KELVORA_SOURCE_DIR) / "tests/cli/scripts" / name; }
  fs::path dir;
};

// The ui step stands while the prompt is open, since the check on the Confirm button's path, label
// and rectangle needs that listing in the output.
TEST_F(ScriptTest, OpensAConfirmationAndAnswersIt) {
  const Output o = Run(R"(# the review prompt from the menu's settings, answered yes
seconds 6
click Setting
seconds 1
click Rate
seconds 1
expect-visible ConfirmReview
expect-text ConfirmReview/Content/Animating/Title Like the game?
ui
click Confirm
expect-call isPackageInstalled within 2
seconds 0.5
expect-hidden ConfirmReview
)");
  // The exit code covers the expect steps inside the script; the checks after it look at what was
  // printed.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find(R"({"button":"KelvoManager/UICanvas/ConfirmReview/Content/Animating/Confirm","text":"Review","rect":[275,578,190,84]})"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find(R"("call":"isPackageInstalled")"), std::string::npos);
}

TEST_F(ScriptTest, AClickOnAHiddenOrCoveredButtonFailsWithItsLine) {
  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"seconds 6\nclick Confirm\n", "steps.kvs:2: click Confirm: no visible, interactable button \"Confirm\""},
      {"seconds 6\nclick Setting\nseconds 1\nclick Rate\nseconds 1\n\n# the prompt is over the menu now\nclick Play\n",
       "steps.kvs:8: click Play: no visible, interactable button \"Play\": MenuCanvas/Main/Content/Animating/Play covered by "
       "KelvoManager/UICanvas/ConfirmReview/Content"},
      {"seconds 6\nclick Label\n", "steps.kvs:2: click Label: no visible, interactable button \"Label\""},
      {"seconds 6\nclick Nowhere\n", "steps.kvs:2: click Nowhere: no visible, interactable button \"Nowhere\"\n"},
      {"seconds 6\nclick Shop\nseconds 1\nclick Tabs/ShopCategory 3\n",
       "steps.kvs:4: click Tabs/ShopCategory 3: 2 visible, interactable button(s) match \"Tabs/ShopCategory\", not 3: "
       "MenuCanvas/Shop/Content/Animating/Catalogue/Tabs/ShopCategory not interactable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Output o = Run(c.script);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(c.failure), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(R"({"button":)"), std::string::npos) << "the listing follows";
  }
}

// Buttons made from one template share a path; a number picks one of them.
TEST_F(ScriptTest, ANumberPicksOneOfButtonsSharingAPath) {
  // Numbers count from 1. The two categories show different first items, so the text after each
  // click tells which of the two buttons was pressed.
  const Output ok = Run(R"(seconds 6
click Shop
seconds 1
click Tabs/ShopCategory 1
seconds 0.5
expect-text List/ShopItem Blue Bot
click Tabs/ShopCategory 2
seconds 0.5
expect-text List/ShopItem Rapid Fire
)");
  EXPECT_EQ(ok.code, 0) << ok.err;
}

TEST_F(ScriptTest, AnEventThatNeverComesFailsAfterItsTime) {
  const Output o = Run("frames 1\nexpect-event LevelComplete within 1.5\nframes 1\n");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("steps.kvs:2: expect-event LevelComplete within 1.5: no event \"LevelComplete\" not within 1.5 s"),
            std::string::npos)
      << o.err;
}

TEST_F(ScriptTest, AWrongLineStopsTheScriptBeforeItRuns) {
  // In order: an unknown step, a count that is no number, a missing coordinate, a missing time and
  // a button number below 1. The first script opens with a valid step, so the absence of any frame
  // line shows that the whole file is read before anything runs.
  for (const char* script : {"frames 1\nwait 3\n", "frames x\n", "tap 10\n", "expect-event A within\n", "click Play 0\n"}) {
    SCOPED_TRACE(script);
    const Output o = Run(script);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("steps.kvs:"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find(R"("frame")"), std::string::npos) << "nothing ran";
  }
}

TEST_F(ScriptTest, LevelOnePlayedWithThePointerLeadsToTheNextLevel) {
  const Output o = RunFile(Shipped("level-1.kvs"));
  EXPECT_EQ(o.code, 0) << o.err;
  // A script can reach its end while the game logs errors, so the exit code alone is not enough.
  EXPECT_EQ(o.err.find("[error]"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "win.png"));
}

TEST_F(ScriptTest, TheMenuIntoALevelAndBackThenTheSettingsInChinese) {
  const Output o = RunFile(Shipped("menu-settings.kvs"));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("[error]"), std::string::npos) << o.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "settings-zh.png"));
}

// The extra award with the desktop activity: a three-second video, then twice the coins on top.
TEST_F(ScriptTest, TheExtraAwardComesAfterTheVideo) {
  // The option replaces the activity for this run only; the other scripts go without it.
  const Output o = RunFile(Shipped("extra-award.kvs"), "--activity desktop");
  ASSERT_EQ(o.code, 0) << o.err;
  int shown = -1, forward = -1;
  std::vector<int> totals;  // coins after each change
  std::istringstream lines(o.out);
  for (std::string line; std::getline(lines, line);) {
    // Parsing without exceptions gives a discarded value for a line that is not JSON; it contains
    // no "frame" and is skipped.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.contains("frame")) continue;
    if (j.value("call", "") == "showRewardedVideoAd") shown = j["frame"];
    if (j.value("event", "") == "ForwardLevel") forward = j["frame"];
    // The second argument tells the currencies apart, and only changes of currency 0 are
    // collected.
    if (j.value("event", "") == "CurrencyUpdated" && j["args"][1] == 0) totals.push_back(j["args"][0]);
  }
  // If no video was shown, -1 would turn the next check into a meaningless one.
  ASSERT_GE(shown, 0);
  // 180 frames are three seconds at 60 frames per second.
  EXPECT_GE(forward, shown + 180) << "three seconds of video first";
  ASSERT_EQ(totals.size(), 2u) << o.out;
  EXPECT_GT(totals[0], 0);
  // The totals are balances, not gains. Starting from no coins, an award of 50 gives 50, and twice
  // that on top gives 150, three times the first total.
  EXPECT_EQ(totals[1], 3 * totals[0]);
}

}  // namespace
