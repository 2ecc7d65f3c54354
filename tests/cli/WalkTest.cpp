// The whole product walked by the automatic player through the executable: menus, every level won
// (one lost first), the end screens, the rewards, the shop, the settings and the promotion view, by
// presses alone; the same lines again for one seed when the walk runs in-process; and the same
// walk in Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/walk/WalkRun.h"
#include "cli/DevServerProcess.h"
#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;
using kelvora::testing::Kelvora;
using kelvora::testing::Output;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// `want` appears in `seen` in this order, other entries between them allowed; the first missing
// one, or empty.
std::string MissingInOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want) {
  auto at = seen.begin();
  for (const std::string& w : want) {
    at = std::find(at, seen.end(), w);
    if (at == seen.end()) return w;
    ++at;
  }
  return {};
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    base = fs::temp_directory_path() / ("kelvora-walk-" + std::to_string(rd()));
    fs::create_directories(base);
    // The ads and promotion answers come from a server of the test's own, not from whatever
    // listens on the default port.
    const int port = server.Start(fs::path(KELVORA_SOURCE_DIR) / "content" / "devserver", base / "server.log");
    ASSERT_NE(port, 0) << cli_test::ReadAll(base / "server.log");
    host = "127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    server.Stop();
    fs::remove_all(base);
  }

  Output Walk(const std::string& data, const std::string& more = {}) {
    return Kelvora("run --headless --autoplay --seed 11 --device-id walk-test --ads-host " + host + " --spread-host " + host +
                       " --data-dir " + (base / data).string() + more,
                   base);
  }
  fs::path base;
  cli_test::DevServerProcess server;
  std::string host;
};

TEST_F(WalkTest, WholeProductIsWalkedByPressesAndRepeatsForOneSeedInProcessToo) {
  const Output first = Walk("a");
  ASSERT_EQ(first.code, 0) << first.err;
  const std::vector<std::string> lines = Lines(first.out);
  ASSERT_FALSE(lines.empty());

  // Events and activity calls in one stream, as "event X" and "call Y".
  std::vector<std::string> happened;
  for (const std::string& line : lines) {
    const auto j = nlohmann::json::parse(line);  // every line of stdout is one JSON object
    if (j.contains("event")) happened.push_back("event " + j["event"].get<std::string>());
    if (j.contains("call")) happened.push_back("call " + j["call"].get<std::string>());
  }
  EXPECT_EQ(MissingInOrder(happened, {
                                         "event CategorySelected", "event LevelSelected", "event GameStarted",
                                         "event LevelComplete", "call showRewardedVideoAd",  // the extra award
                                         "event ForwardLevel",
                                         "event LevelFail", "event RestartLevel",  // lost on purpose, restarted
                                         "event LevelComplete", "event DailyRewardClaimed", "event ForwardLevel",
                                         "event LevelComplete",  // the last of the category, then the spin
                                         "call showRewardedVideoAd",  // the shop's free coins
                                         "event CategorySelected", "event LevelSelected",  // the second category
                                         "event LevelComplete", "event ForwardLevel", "event LevelComplete",
                                         "event ForwardLevel", "event LevelComplete", "event ForwardLevel",
                                         "event LevelPaused",  // left for the menu
                                     }),
            "");
  EXPECT_EQ(std::count(happened.begin(), happened.end(), "event LevelFail"), 1);

  // The summary is the last line, with exactly these keys in this order.
  const auto summary = nlohmann::ordered_json::parse(lines.back());
  ASSERT_TRUE(summary.contains("summary")) << lines.back();
  const auto& s = summary["summary"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : s.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"frames", "levelsCompleted", "levelsFailed", "balances", "itemsUnlocked",
                                            "screens", "errors"}));
  EXPECT_EQ(s["levelsCompleted"], 6);  // levels, not castles
  EXPECT_EQ(s["levelsFailed"], 1);
  EXPECT_EQ(s["errors"], 0) << first.err;
  EXPECT_EQ(s["balances"].size(), 2u);
  // The bought bot and the ninja that the category's last level unlocks.
  const auto items = s["itemsUnlocked"].get<std::vector<std::string>>();
  for (const char* id : {"ITEM_BOT_ROBOT", "ITEM_BOT_NINJA"})
    EXPECT_NE(std::find(items.begin(), items.end(), id), items.end()) << id;
  const auto screens = s["screens"].get<std::vector<std::string>>();
  EXPECT_EQ(MissingInOrder(screens, {"Main", "Category", "List", "InGame", "Win", "Lose", "Win", "DailyReward",
                                     "RewardScreen", "Win", "ConfirmSpinWheel", "SpinWheel", "RewardScreen", "Main",
                                     "Shop", "Setting", "SpreadView", "Category", "List", "InGame", "Win", "InGame",
                                     "Win", "InGame", "Win", "InGame", "Pause", "Main"}),
            "")
      << lines.back();
  // It stopped by itself, well before the run's bound of ten minutes.
  EXPECT_LT(s["frames"].get<int>(), 60 * 60 * 7);

  // Once more, in this process as a benchmark links it: the same lines.
  kelvora::app::walk::WalkRunOptions options;
  options.common.seed = 11;
  options.common.deviceId = "walk-test";
  options.common.dataDir = (base / "b").string();
  options.common.adsHost = host;
  options.common.spreadHost = host;
  std::ostringstream again;
  options.lines = &again;
  int frames = 0;
  options.afterFrame = [&] { ++frames; };
  const auto result = kelvora::app::walk::RunWalk(options);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(frames, result.frames);
  EXPECT_EQ(result.summary, lines.back());
  EXPECT_EQ(again.str(), first.out);
}

// The walk finds its buttons by object names and item ids, so a player in Chinese gets as far.
TEST_F(WalkTest, WalksTheSameInChinese) {
  const Output run = Walk("zh", " --language zh-CN");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  const auto s = nlohmann::json::parse(lines.back())["summary"];
  EXPECT_EQ(s["errors"], 0) << run.err;
  EXPECT_EQ(s["levelsCompleted"], 6);
  EXPECT_EQ(s["screens"].back(), "Main");
  // It was Chinese: the promotion view reported its game by the Chinese name.
  EXPECT_NE(run.out.find("方块堆叠"), std::string::npos);
}

}  // namespace
