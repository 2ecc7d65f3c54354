// The automatic player through the executable: from the first scene, past the start screen, to the
// end of the first level, and the same lines every time for one seed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::vector<std::string> lines;
  int code = -1;
};

Outcome Autoplay(const fs::path& dataDir, int seed) {
  const std::string command = std::string(KELVORA_BINARY) +
                              " run --headless --autoplay --levels 1 --seconds 120 --device-id autoplay-test --seed " +
                              std::to_string(seed) + " --data-dir " + dataDir.string() + " 2>/dev/null";
  Outcome run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string out;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (end > at) run.lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return run;
}

class AutoplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    base = fs::temp_directory_path() / ("kelvora-autoplay-" + std::to_string(rd()));
    fs::create_directories(base / "a");
    fs::create_directories(base / "b");
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
};

TEST_F(AutoplayTest, FirstLevelEndsCompletedWithTheSameLinesForOneSeed) {
  const Outcome first = Autoplay(base / "a", 7);
  ASSERT_EQ(first.code, 0) << "the run did not end a level";
  ASSERT_FALSE(first.lines.empty());

  std::vector<std::string> events;
  nlohmann::json summary;
  for (const std::string& line : first.lines) {
    const auto j = nlohmann::json::parse(line);  // every line of stdout is one JSON object
    if (j.contains("event")) events.push_back(j["event"]);
    if (j.contains("summary")) summary = j["summary"];
  }
  // The start screen's button led into the game, whose first level was won, not lost; its bots
  // picked coins up, which the win credits.
  const auto won = std::find(events.begin(), events.end(), "LevelComplete");
  ASSERT_NE(won, events.end());
  EXPECT_GE(std::count(events.begin(), won, "CurrencyCollected"), 1);
  for (auto after = won + 1; after != events.end(); ++after) EXPECT_EQ(*after, "CurrencyUpdated");
  EXPECT_EQ(std::count(events.begin(), events.end(), "LevelFail"), 0);
  EXPECT_EQ(summary["levelsCompleted"], 1);
  EXPECT_GE(summary["taps"].get<int>(), 1);

  const Outcome second = Autoplay(base / "b", 7);
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(first.lines, second.lines);
}

}  // namespace
