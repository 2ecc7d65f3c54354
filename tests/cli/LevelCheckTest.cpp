// `kelvora check --levels`: every shipped level is won by the automatic player and lost by one
// who does nothing; a level broken in a copy of the content is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using kelvora::testing::Kelvora;
using kelvora::testing::Output;

class LevelCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kelvora-levels-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static int Lines(const std::string& text, const std::string& with) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(with) != std::string::npos;
    return n;
  }

  /// A copy of the shipped content whose Level2-1 castles get `fields`.
  fs::path BrokenCopy(const nlohmann::json& fields) {
    const fs::path content = dir / "content";
    fs::copy(KELVORA_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    const fs::path level = content / "templates/levels/Level2-1.json";
    nlohmann::json j = nlohmann::json::parse(std::ifstream(level));
    for (auto& child : j["children"])
      if (child.contains("overrides"))
        for (auto& o : child["overrides"])
          if (o.value("type", "") == "Caslte")
            for (auto& [k, v] : fields.items()) o["fields"][k] = v;
    std::ofstream(level) << j.dump(2);
    return content;
  }

  fs::path dir;
};

TEST_F(LevelCheckTest, EveryShippedLevelIsWonByPlayAndLostByIdling) {
  const Output r = Kelvora("check --levels", dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Lines(r.out, "automatic won in"), 6) << r.out;
  EXPECT_EQ(Lines(r.out, "idle lost in"), 6) << r.out;
  EXPECT_NE(r.err.find("all fair"), std::string::npos) << r.err;
}

TEST_F(LevelCheckTest, NamesTheLevelThatIsUnfairInACopy) {
  struct Case {
    const char* what;
    nlohmann::json castle;
    const char* problem;
  } cases[] = {
      {"a castle that cannot be worn down", {{"casltepower", 1000000}}, "the automatic player did not win within 120 s"},
      {"castles that send nobody", {{"numberofbots", 0}}, "a player who does nothing did not lose within 120 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "content");
    const fs::path content = BrokenCopy(c.castle);
    const Output r = Kelvora("check --levels " + content.string(), dir);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(Lines(r.out, std::string("templates/levels/Level2-1.json: ") + c.problem), 1) << r.out;
    // Only the broken level is named as a problem.
    EXPECT_EQ(Lines(r.out, ".json: "), 1) << r.out;
  }
}

TEST_F(LevelCheckTest, AFolderWithoutLevelsFails) {
  const Output r = Kelvora("check --levels " + (dir / "nothing").string(), dir);
  EXPECT_EQ(r.code, 1);
}

}  // namespace
