// The command line as a new user meets it: each mistake gets one plain line and a non-zero exit,
// a level starts directly, and the content reference in the docs matches the code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using kelvora::testing::Kelvora;
using kelvora::testing::Output;

// Most tests here start the built program with Kelvora() and judge it by what a caller sees: the
// exit code, standard output and standard error. SetUp makes a random temporary folder holding an
// empty data folder and a plain file, and TearDown removes it, so tests share nothing on disk. One
// test runs a Session in this process instead, because a label's text has to be read from the live
// scene. DescribeTest needs no folder and compares the program's printed reference with the end of
// the document.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kelvora-cli-" + std::to_string(rd()));
    fs::create_directories(dir / "data");
    // A plain file standing where a data folder is expected. It also makes a-file/sub impossible
    // to create, since its parent is not a folder.
    std::ofstream(dir / "a-file") << "not a folder";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(CommandLineTest, EachBadArgumentGetsOneLineAndAnExitCode) {
  const std::string data = " --data-dir " + (dir / "data").string();
  const std::string file = (dir / "a-file").string();
  // The env text goes in front of the command, and says is a piece that standard error must
  // contain, not the whole message. A code of 2 mostly means the arguments themselves were
  // refused. A code of 1 means they were well formed but the settings or the file system could not
  // meet them, as with --level 3-1 when there are only two categories.
  struct Case {
    std::string args, env, says;
    int code;
  };
  // The long runs of nines exceed a 64-bit integer, so they show that overflow gets the same
  // message as any other bad number, quoting the text as typed.
  const Case cases[] = {
      {"run --frames 0" + data, "", "kelvora run: --frames: \"0\" is not a whole number of at least 1", 2},
      {"run --frames -5" + data, "", "kelvora run: --frames: \"-5\" is not a whole number of at least 1", 2},
      {"run --frames 99999999999999999999999" + data, "", "\"99999999999999999999999\" is not a whole number of at least 1", 2},
      {"play --frames -5" + data, "", "kelvora play: --frames: \"-5\" is not a whole number of at least 1", 2},
      {"run --seconds -1" + data, "", "kelvora run: --seconds: \"-1\" is not a number of seconds above 0", 2},
      {"run --levels 2" + data, "", "kelvora run: --levels requires --autoplay", 2},
      {"run --language xx" + data, "", "--language: \"xx\" is not a language this game knows", 2},
      {"run --width 99999999999999999999" + data, "", "--width: \"99999999999999999999\" is not a whole number from 16 to 8192", 2},
      {"run --level 2-x" + data, "", "--level: \"2-x\" is not a level", 2},
      {"run --level 3-1" + data, "", "there is no category 3: the settings have 2", 1},
      {"run --level 1-4" + data, "", "there is no level 4 in category 1", 1},
      {"save bogus", "", "kelvora save: \"bogus\" is not something save does: use dump or verify", 2},
      {"save", "", "kelvora save: say what to do: dump or verify", 2},
      {"bogus", "", "kelvora: bogus is not a command", 2},
      {"run --frames 2 --data-dir " + file, "", "the data folder \"" + file + "\" cannot be used: it is not a folder", 1},
      {"run --frames 2 --data-dir " + file + "/sub", "", "\"" + file + "/sub\" cannot be used: it cannot be created", 1},
      // A folder that exists and takes no files, even for root.
      {"run --frames 2 --data-dir /proc", "", "the data folder \"/proc\" cannot be used: nothing can be written in it", 1},
      {"save dump --data-dir " + file, "", "kelvora save: the data folder \"" + file + "\" is not a folder", 2},
      {"play --frames 2" + data, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "kelvora play: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); use `kelvora run --headless`", 2},
      {"play --frames 2" + data, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy", "kelvora play: there is no display", 2},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(c.env + " kelvora " + c.args);
    const Output run = Kelvora(c.args, dir, c.env);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Exactly one line break means one line: usage text or a second report of the same mistake
    // would raise the count.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;  // said once
    // The largest double prints as 1.79769e+308, so this text would betray a range message that
    // spells out a limit of the number type.
    EXPECT_EQ(run.err.find("e+308"), std::string::npos);
  }
  // A data folder that cannot be used is left as it was, not written into.
  EXPECT_TRUE(fs::is_regular_file(dir / "a-file"));
}

TEST_F(CommandLineTest, SaveDumpWithAnotherDeviceSaysWhyOnce) {
  const std::string data = " --data-dir " + (dir / "data").string();
  // The save has to exist before the dump. Without it the dump would fail for another reason, so
  // the test stops here if this run fails.
  ASSERT_EQ(Kelvora("run --headless --seconds 6 --device-id one" + data, dir).code, 0);
  const Output dump = Kelvora("save dump --device-id two" + data, dir);
  EXPECT_EQ(dump.code, 2);
  // Compares the whole of standard error, so a repeated or additional line fails as well.
  EXPECT_EQ(dump.err, "save cannot be read: it was written for another device identifier (give the right one with --device-id), "
                      "or the file is damaged\n");
}

TEST_F(CommandLineTest, HelpListsOnlyWhatACommandUsesAndNamesTheDataFolder) {
  const Output check = Kelvora("check --help", dir);
  EXPECT_EQ(check.code, 0);
  // An option that must be present is checked first. Otherwise empty output would pass the checks
  // for absent options below.
  EXPECT_NE(check.out.find("--content"), std::string::npos);
  // --seed is the first seed of --levels.
  for (const char* unused : {"--data-dir", "--device-id", "--ads-host", "--language"})
    EXPECT_EQ(check.out.find(unused), std::string::npos) << unused;

  const Output dump = Kelvora("save dump --help", dir);
  for (const char* unused : {"--seed", "--ads-host", "--spread-host", "--language"})
    EXPECT_EQ(dump.out.find(unused), std::string::npos) << unused;
  // The save dump entry also shows that the help searched just above was not empty.
  for (const char* help : {"save dump --help", "play --help", "--help"})
    EXPECT_NE(Kelvora(help, dir).out.find("kelvora/kelvora.crowd"), std::string::npos) << help;
  EXPECT_NE(Kelvora("run --help", dir).out.find("a throw-away folder with --autoplay"), std::string::npos);
}

TEST_F(CommandLineTest, LevelOptionStartsThatLevel) {
  const Output run = Kelvora("run --headless --autoplay --levels 1 --level 2-3 --device-id level-test --data-dir " +
                                 (dir / "data").string(),
                             dir);
  ASSERT_EQ(run.code, 0) << run.err;
  std::string firstComplete;
  bool booted = false;
  // Each line of output has to be a JSON object; a line that is not makes parse throw and fails
  // the test.
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto j = nlohmann::json::parse(line);
    // value() gives an empty string when a line has no "call" key, so lines of other kinds pass
    // through without an error.
    if (j.value("call", "") == "removeSlash") booted = true;  // the central manager started as usual
    // Only the first completed level is kept, since that is the one --level chose.
    if (j.value("call", "") == "missionComplete" && firstComplete.empty()) firstComplete = j["args"][0];
  }
  EXPECT_TRUE(booted);
  // Category 2 becomes 1 and level 3 becomes 2, so 2-3 on the command line is reported as
  // level-1-2.
  EXPECT_EQ(firstComplete, "level-1-2");  // the save counts from 0
}

// The label is read in the game itself, started as the command line starts it.
TEST_F(CommandLineTest, LevelOptionNamesTheLevelOnTheLabel) {
  // Both pairs count from 1, as the label does. Each Session is destroyed at the end of its round,
  // before the next one starts on the same data folder.
  for (auto [level, label] : {std::pair{std::pair{2, 3}, "Level 2-3"}, std::pair{std::pair{1, 1}, "Level 1-1"}}) {
    kelvora::app::SessionOptions options;
    options.common.dataDir = (dir / "data").string();
    options.common.deviceId = "label-test";
    options.level = level;
    kelvora::app::Session session(options);
    ASSERT_TRUE(session.started());
    // A few frames bring the Game scene up before its objects are looked for.
    for (int i = 0; i < 5; ++i) session.Step();
    EXPECT_EQ(session.runtime().scenes().activeSceneName(), "Game");
    engine::GameObject* object = engine::GameObject::Find("LevelLabel");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<engine::ui::Text>()->text, label);
  }
}

TEST_F(CommandLineTest, SceneOnItsOwnBootsTheCentralManagerFirst) {
  const Output run = Kelvora("run --headless --scene Game --frames 5 --activity log --data-dir " + (dir / "data").string(), dir);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\"removeSlash\""), std::string::npos);  // the manager's start-up ran
}

TEST_F(CommandLineTest, AutoplayWithoutDataDirLeavesThePlayersFolderAlone) {
  const fs::path home = dir / "home";
  fs::create_directories(home);
  // XDG_DATA_HOME takes precedence over HOME for user data, so it is unset to make the default
  // folder fall under the temporary home.
  const Output run = Kelvora("run --headless --autoplay --frames 30", dir, "env -u XDG_DATA_HOME HOME=" + home.string());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(fs::exists(home / ".local")) << "autoplay wrote into the player's data folder";
  // The counterpart of the run above: the same environment without --autoplay does write a save
  // there. This shows that the missing .local folder was looked for in the right place.
  const Output own = Kelvora("run --headless --seconds 6", dir, "env -u XDG_DATA_HOME HOME=" + home.string());
  EXPECT_EQ(own.code, 0);
  EXPECT_TRUE(fs::exists(home / ".local/share/kelvora/kelvora.crowd/kelvora.sav"));  // named after the game id
}

TEST(DescribeTest, ContentReferenceIsCurrent) {
  std::ifstream in(fs::path(KELVORA_SOURCE_DIR) / "docs" / "content.md");
  std::stringstream doc;
  doc << in.rdbuf();
  const std::string begin = "<!-- begin: generated by kelvora describe -->";
  const std::string text = doc.str();
  // Everything from the marker to the end of the document is compared, so the generated part has
  // to come last, and the program has to print the marker itself.
  const size_t at = text.find(begin);
  ASSERT_NE(at, std::string::npos);
  std::string printed;
  FILE* pipe = popen((std::string(KELVORA_BINARY) + " describe").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) printed.append(buf.data(), n);
  // pclose returns the wait status, which is 0 only when the program exited normally with code 0.
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_TRUE(text.compare(at, std::string::npos, printed) == 0)
      << "docs/content.md is out of date: run `build/kelvora describe --write docs/content.md` and commit it";
}

}  // namespace
