// `kelvora check --levels`: every shipped level is won by the automatic player and lost by one
// who does nothing; a level broken in a copy of the content is named; the difficulty chart is a
// well-formed picture that names every level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

using kelvora::testing::Kelvora;
using kelvora::testing::Output;

// These tests run the level check on the shipped content or on altered copies in a temporary
// folder, and read the verdict from the exit code and the printed lines. BrokenCopy makes a level
// unfair, and Lines counts the lines that report something. XmlProblem judges the chart and has a
// small test of its own, so that its empty answer can be relied on.
class LevelCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kelvora-levels-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Counts lines, not occurrences: a line holding the text twice adds one.
  static int Lines(const std::string& text, const std::string& with) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(with) != std::string::npos;
    return n;
  }

  /// A copy of the shipped content whose Level2-1 castles get `fields`.
  fs::path BrokenCopy(const nlohmann::json& fields) {
    // The copy always goes to the same place, and fs::copy throws on files that already exist, so
    // a caller making a second copy has to remove the first.
    const fs::path content = dir / "content";
    fs::copy(KELVORA_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    const fs::path level = content / "templates/levels/Level2-1.json";
    nlohmann::json j = nlohmann::json::parse(std::ifstream(level));
    // Only overrides whose type is "Caslte" are changed; one without a type reads as empty and is
    // skipped. With {"numberofbots": 0}, each such override gets that value, and its other fields
    // stay as they were.
    for (auto& child : j["children"])
      if (child.contains("overrides"))
        for (auto& o : child["overrides"])
          if (o.value("type", "") == "Caslte")
            for (auto& [k, v] : fields.items()) o["fields"][k] = v;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(level) << j.dump(2);
    return content;
  }

  fs::path dir;
};

/// Why `text` is not well-formed XML (one root element, tags nested and closed, attributes
/// quoted, no bare '<' or '&' in text), or empty. Enough for the chart, which has no comments,
/// CDATA or doctype.
std::string XmlProblem(const std::string& text) {
  static const std::regex entity("&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
  // Each attribute needs white space before it and quotes around its value, and one slash may end
  // the tag. So ` a="1"/` matches and ` a=1/` does not.
  static const std::regex attributes(R"((\s+[A-Za-z_:][-A-Za-z0-9_:.]*\s*=\s*("[^"<]*"|'[^'<]*'))*\s*/?)");
  auto entitiesOk = [](const std::string& part) {
    // Each '&' must begin an entity at that very position, which match_continuous enforces. In "A
    // & B" a space follows the sign, so the text is refused.
    for (size_t at = part.find('&'); at != std::string::npos; at = part.find('&', at + 1))
      if (!std::regex_search(part.begin() + static_cast<long>(at), part.end(), entity,
                             std::regex_constants::match_continuous))
        return false;
    return true;
  };
  // The names of the elements not yet closed, innermost last.
  std::vector<std::string> open;
  int roots = 0;
  size_t at = 0;
  if (text.rfind("<?xml", 0) == 0) at = text.find("?>") + 2;
  // Each round takes the text up to the next '<', then the tag up to the next '>', and goes on
  // behind it.
  while (at < text.size()) {
    const size_t lt = text.find('<', at);
    const std::string chars = text.substr(at, lt == std::string::npos ? std::string::npos : lt - at);
    if (!entitiesOk(chars)) return "a bare '&' in text: " + chars;
    // With no element open, only white space may stand before or after the root.
    if (open.empty() && chars.find_first_not_of(" \t\r\n") != std::string::npos) return "text outside the root";
    if (lt == std::string::npos) break;
    const size_t gt = text.find('>', lt);
    if (gt == std::string::npos) return "a tag that never closes";
    const std::string tag = text.substr(lt + 1, gt - lt - 1);
    std::smatch m;
    if (tag.rfind('/', 0) == 0) {
      // A closing tag must name the innermost open element. In <svg><g></svg> that is g, so </svg>
      // is reported.
      if (open.empty() || open.back() != tag.substr(1)) return "</" + tag.substr(1) + "> closes nothing open";
      open.pop_back();
    } else if (std::regex_match(tag, m, std::regex(R"(([A-Za-z_][-A-Za-z0-9_:.]*)(.*))")) &&
               std::regex_match(m[2].str(), attributes)) {
      if (!entitiesOk(m[2].str())) return "a bare '&' in <" + tag + ">";
      // The count rises only when nothing is open, so it counts top-level elements: the second
      // <svg/> in a row makes it 2.
      if (open.empty() && ++roots > 1) return "more than one root";
      // A tag ending in a slash closes itself and is never waited for.
      if (tag.back() != '/') open.push_back(m[1].str());
    } else {
      return "a malformed tag <" + tag + ">";
    }
    at = gt + 1;
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  // Text without any element, empty text included, ends here with no root counted.
  return roots == 1 ? "" : "no root element";
}

TEST(XmlCheck, TellsWellFormedFromBroken) {
  EXPECT_EQ(XmlProblem("<?xml version=\"1.0\"?>\n<svg a=\"1\"><text>A &amp; B</text><g/></svg>\n"), "");
  // One sample for each kind of damage: a bare '&', an unclosed element, an unquoted value, two
  // roots and a bare '<'. In the last, the tag is read as " 2</text", which does not begin with a
  // name.
  for (const char* bad : {"<svg><text>A & B</text></svg>", "<svg><g></svg>", "<svg a=1/>", "<svg/><svg/>",
                          "<svg><text>1 < 2</text></svg>"})
    EXPECT_NE(XmlProblem(bad), "") << bad;
}

TEST_F(LevelCheckTest, EveryShippedLevelIsWonByPlayAndLostByIdling) {
  // Further seeds are the report test's; one each here keeps the sanitizer run short. In this
  // process rather than in children, so that the leak check at exit covers the plays.
  const Output r = Kelvora("check --levels --seeds 1 --jobs 1", dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // Two categories of three levels make six lines, one for each level, and the idle player below
  // gets as many.
  EXPECT_EQ(Lines(r.out, "automatic won in"), 6) << r.out;
  EXPECT_EQ(Lines(r.out, "idle lost in"), 6) << r.out;
  EXPECT_NE(r.err.find("all fair"), std::string::npos) << r.err;
}

TEST_F(LevelCheckTest, NamesTheLevelThatIsUnfairInACopy) {
  // The two ways to be unfair: a level that play cannot win, and one that idling does not lose.
  // Each row changes the castles of Level2-1 alone.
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
    // Clears the copy of the round before; in the first round there is nothing to remove, which is
    // no error.
    fs::remove_all(dir / "content");
    const fs::path content = BrokenCopy(c.castle);
    const Output r = Kelvora("check --levels --seeds 1 " + content.string(), dir);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(Lines(r.out, std::string("templates/levels/Level2-1.json: ") + c.problem), 1) << r.out;
    // Only the broken level is named as a problem.
    EXPECT_EQ(Lines(r.out, ".json: "), 1) << r.out;
  }
}

TEST_F(LevelCheckTest, ReportIsAWellFormedChartNamingEveryLevelAndCategory) {
  // A category name that is no text key reaches the chart as it is, and must be escaped there.
  const fs::path content = dir / "content";
  fs::copy(KELVORA_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  const fs::path settingsFile = content / "settings/GameSettings.json";
  nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsFile));
  // Holds the characters that XML reserves, '&', '<', '>' and the double quote, so each escape is
  // seen in the chart below.
  settings["gameCategory"][1]["categoryName"] = "Towers & <Walls> \"hard\"";
  std::ofstream(settingsFile) << settings.dump(2);

  const fs::path chart = dir / "chart.svg";
  const Output r = Kelvora("check --levels --seeds 2 --report " + chart.string() + " " + content.string(), dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("(median of 2 seeds, "), std::string::npos) << r.out;
  std::ifstream in(chart);
  ASSERT_TRUE(in) << r.err;
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(svg.find(">Meadow</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Towers &amp; &lt;Walls&gt; &quot;hard&quot;</text>"), std::string::npos);
  for (const char* level : {"1-1", "1-2", "1-3", "2-1", "2-2", "2-3"})
    EXPECT_NE(svg.find(std::string(">") + level + "</text>"), std::string::npos) << level;
  // Two categories of three levels again, this time looking for each level's file name and result
  // in a title.
  for (int c = 1; c <= 2; ++c)
    for (int l = 1; l <= 3; ++l) {
      const std::string file = "templates/levels/Level" + std::to_string(c) + "-" + std::to_string(l) + ".json";
      EXPECT_NE(svg.find("<title>" + file + ": automatic won in"), std::string::npos) << file;
    }
}

TEST_F(LevelCheckTest, AReportThatCannotBeWrittenFailsBeforeAnyPlay) {
  // The first two rows are paths that cannot be written, a file in a missing folder and a folder
  // itself, and give 1. The last two are wrong arguments and give 2.
  struct Case {
    std::string args, err;
    int code;
  } cases[] = {
      {"--levels --report " + (dir / "no/such/folder/chart.svg").string(), "cannot write the report to", 1},
      {"--levels --report " + dir.string(), "cannot write the report to", 1},
      {"--report " + (dir / "chart.svg").string(), "--report requires --levels", 2},
      {"--levels --seeds 0", "--seeds", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Output r = Kelvora("check " + c.args, dir);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // A played level would be named in the output, so the absence of the first one shows that the
    // refusal came before any play.
    EXPECT_EQ(r.out.find("level 1-1"), std::string::npos) << r.out;
  }
}

TEST_F(LevelCheckTest, AFolderWithoutLevelsFails) {
  // Nothing creates this folder, so finding no levels has to count as a failure and not as every
  // level being fair.
  const Output r = Kelvora("check --levels " + (dir / "nothing").string(), dir);
  EXPECT_EQ(r.code, 1);
}

}  // namespace
