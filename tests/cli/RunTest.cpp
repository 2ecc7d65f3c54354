// The executable as a user runs it: two headless launches over one data folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;

struct Output {
  std::string out;
  int code;
};

// Runs the binary through the shell and collects its stdout; stderr is dropped. The code is -1
// when the pipe can't be opened or the child did not exit normally, so a crash never looks like
// exit 0. The arguments go in unquoted, so a path with a space would split into two.
Output RunKelvora(const std::string& args) {
  std::string command = std::string(KELVORA_BINARY) + " " + args + " 2>/dev/null";
  Output result{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) result.out.append(buf.data(), n);
  // The pipe is read to its end first, because a child with much to print would block on a full
  // pipe while pclose waits for it.
  int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Picks the JSON objects out of mixed output: a line that does not start with '{' is skipped, and
// one that does but is malformed throws and fails the test. A last line without a newline still
// counts.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    auto line = text.substr(at, end - at);
    if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
    at = end + 1;
  }
  return out;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps tests that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("kelvora-run-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(RunTest, TwoLaunchesCountPlaysAndWriteTheSave) {
  const std::string common = "--data-dir " + dir.string() + " --device-id run-test-device";
  std::vector<std::string> playTimes;
  // Both launches get the same data folder, so the second can only report 2 if the first one
  // stored its count.
  for (int launch = 0; launch < 2; ++launch) {
    auto run = RunKelvora("run --headless --seconds 6 --activity log " + common);
    ASSERT_EQ(run.code, 0) << run.out;
    // The second argument of customEvent is itself JSON text inside a string, hence the second
    // parse.
    for (auto& line : Lines(run.out))
      if (line.value("call", "") == "customEvent" && line["args"][0] == "playTimes")
        playTimes.push_back(nlohmann::json::parse(line["args"][1].get<std::string>())["eventData"][0]["value"]);
  }
  // Comparing the whole list also proves that each launch sends the event exactly once.
  EXPECT_EQ(playTimes, (std::vector<std::string>{"1", "2"}));

  auto dump = RunKelvora("save dump " + common);
  ASSERT_EQ(dump.code, 0) << dump.out;
  auto save = nlohmann::json::parse(dump.out);
  EXPECT_EQ(save["_playerId"], "run-test-device");
  EXPECT_EQ(save["_playerLog"]["logTimes"], 1);  // two launches on one day count once
}

// The ads configurations the game handed to the activity, in order.
std::vector<nlohmann::json> InitAds(const std::string& out) {
  std::vector<nlohmann::json> configs;
  for (auto& line : Lines(out))
    if (line.value("call", "") == "initAds") configs.push_back(nlohmann::json::parse(line["args"][0].get<std::string>()));
  return configs;
}

TEST_F(RunTest, ServedAdsConfigurationIsUsedAndKeptForTheNextLaunch) {
  const fs::path served = fs::path(KELVORA_SOURCE_DIR) / "content" / "devserver";
  const auto servedConfig = nlohmann::json::parse(cli_test::ReadAll(served / "ads.json"));
  std::ifstream settings(fs::path(KELVORA_SOURCE_DIR) / "content" / "settings" / "GameSettings.json");
  ASSERT_GT(servedConfig["version"], nlohmann::json::parse(settings)["adsConfig"]["version"]);  // else it is not taken

  cli_test::DevServerProcess server;
  // The server answers with the port it listens on, and 0 stands for a failed start.
  const int port = server.Start(served, dir / "devserver.log");
  ASSERT_NE(port, 0) << server.Log();
  const std::string common = "run --headless --frames 420 --activity log --data-dir " + dir.string() +
                             " --ads-host 127.0.0.1:" + std::to_string(port);

  auto first = RunKelvora(common);
  // Stopping comes before the second launch, which must find nobody listening and fall back on
  // what the first one stored.
  ASSERT_EQ(server.Stop(), 0);
  ASSERT_EQ(first.code, 0) << first.out;
  // A list of one: the configuration is handed over once, and it is the served one rather than the
  // one in the settings.
  EXPECT_EQ(InitAds(first.out), std::vector<nlohmann::json>{servedConfig});
  EXPECT_NE(server.Log().find("GET /ads/update.php appid=kelvora.crowd&platform=android 200\n"), std::string::npos)
      << server.Log();

  auto second = RunKelvora(common);  // the server is gone: the stored configuration stands
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(InitAds(second.out), std::vector<nlohmann::json>{servedConfig});
}

TEST_F(RunTest, CheckGoesOnPastBadFilesAndRunFailsOnAnUnreadableStartingScene) {
  const fs::path content = dir / "content";
  // The test breaks files on purpose, so it works on a copy inside the scratch folder.
  fs::copy(KELVORA_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  // One file is valid JSON of the wrong shape, the other holds a number beyond the range of a
  // double. Each temporary stream closes at the end of its statement, so the binary reads complete
  // files.
  std::ofstream(content / "settings/localization/English.json") << "42";
  std::ofstream(content / "templates/Huge.json") << R"({"name": "Huge", "components": [{"type": "X", "fields": {"a": 1e400}}]})";
  auto check = RunKelvora("check " + content.string());
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.out.find("settings/localization/English.json: expected {\"items\""), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("templates/Huge.json: components[0].fields.a: not valid JSON: number overflow"), std::string::npos)
      << check.out;
  EXPECT_EQ(check.out.find("check stopped"), std::string::npos) << check.out;

  std::ofstream(content / "scenes/Start.json") << "[{";
  auto run = RunKelvora("run --headless --frames 3 --content " + content.string() + " --data-dir " + (dir / "data").string());
  EXPECT_NE(run.code, 0) << run.out;
}

}  // namespace
