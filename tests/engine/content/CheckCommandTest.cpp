/*
 * Runs the engine binary's `check` command as a child process and compares its exit code and
 * printed lines with what the content should produce. Check starts the process and splits its
 * output into a CheckRun; Replace damages one spot in a copied file. One test expects exit code 0
 * and no output for the content in the source tree, the other spoils a copy of the samples in
 * several ways and expects one line per problem. The child reads from disk, so the edits have to
 * be written before Check is called.
 */
#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "ContentFixture.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;

// An exit of -1 means the command could not be started or did not end normally, so it cannot be
// confused with the codes 0 and 1 that the tests expect.
struct CheckRun {
  int exit = -1;
  std::vector<std::string> lines;
};

CheckRun Check(const fs::path& dir) {
  CheckRun run;
  // The quotes keep a path with spaces in one piece. Standard error is dropped, so log output
  // there does not count as a reported problem.
  const std::string command = std::string("'") + KELVORA_BINARY + "' check '" + dir.string() + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return run;
  std::string line;
  for (int ch; (ch = std::fgetc(out)) != EOF;) {
    if (ch != '\n') {
      line += static_cast<char>(ch);
      continue;
    }
    run.lines.push_back(line);
    line.clear();
  }
  const int status = pclose(out);
  // pclose gives a wait status, not the exit code, so the code has to be unpacked before it can be
  // compared with 1.
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Changes the first match only. A text that is not found fails the test, so an edited sample
// cannot quietly leave the copy unbroken.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  // The temporary stream closes at the end of this statement, so the next Replace on the same file
  // reads this edit and adds to it.
  std::ofstream(file, std::ios::trunc) << text;
}

TEST_F(ContentTest, CheckIsCleanOnTheShippedContent) {
  for (const char* dir : {"/content", "/content/samples"}) {
    CheckRun run = Check(std::string(KELVORA_SOURCE_DIR) + dir);
    std::string all;
    for (auto& l : run.lines) all += l + "\n";
    EXPECT_EQ(run.exit, 0) << dir << "\n" << all;
    EXPECT_TRUE(run.lines.empty()) << all;
  }
}

TEST_F(ContentTest, CheckReportsEachProblemOfABrokenCopyOnItsOwnLine) {
  const fs::path copy = world.dataDir() / "broken";
  fs::copy(fs::path(KELVORA_SOURCE_DIR) / "content" / "samples", copy, fs::copy_options::recursive);
  Replace(copy / "scenes/Sample.json", R"({"ref": "panel"})", R"({"ref": "nothere"})");
  Replace(copy / "scenes/Sample.json", R"("sprite": "White")", R"("sprite": "missing")");
  Replace(copy / "scenes/Sample.json", R"("alpha": 1)", R"("alpha": "opaque")");
  Replace(copy / "scenes/Sample.json", R"("engine.UI.Canvas")", R"("engine.UI.Canvaz")");
  Replace(copy / "templates/Button.json", R"("fontSize": 28)", R"("fontSize": 28, "bogus": 1)");
  Replace(copy / "fonts.json", "DejaVuSans.ttf", "NoSuchFont.ttf");
  // The lost scene goes in front of the existing ones, which is why the report names scenes[0].
  Replace(copy / "build.json", R"("scenes": [)", R"("scenes": [{"name": "Lost", "file": "scenes/Lost.json"}, )");
  std::ofstream(copy / "templates/Loop.json") << R"({"name": "Loop", "children": [{"template": "Loop"}]})";
  std::ofstream(copy / "templates/Torn.json") << R"({"name": )";
  std::ofstream(copy / "art/fake.png") << "no picture";

  CheckRun run = Check(copy);
  EXPECT_EQ(run.exit, 1);
  const std::vector<std::string> expected = {
      R"(build.json: scenes[0].file: scene "Lost": no file scenes/Lost.json)",
      R"(scenes/Sample.json: Canvas: engine.UI.Canvaz: unknown component type "engine.UI.Canvaz")",
      R"(scenes/Sample.json: Canvas/Panel: engine.UI.CanvasGroup.alpha: expected a number, found string)",
      R"(scenes/Sample.json: Canvas/Panel: engine.UI.Image.sprite: sprite "missing" not found)",
      R"(scenes/Sample.json: Canvas/Panel/Play: overrides[1].engine.UI.Button.onClick[0].target: no object or component has the id "nothere")",
      R"(templates/Button.json: Button/Label: engine.UI.Text.bogus: unknown field for engine.UI.Text)",
      R"(templates/Button.json: Button/Label: engine.UI.Text.font: font "Latin": file /usr/share/fonts/truetype/dejavu/NoSuchFont.ttf does not exist)",
      R"(templates/Loop.json: Loop/Loop: template: the template includes itself: templates/Loop.json -> templates/Loop.json)",
      R"(templates/Torn.json: name: not valid JSON: parse error at line 1)",
      R"(fonts.json: Latin: font "Latin": file)",
      R"(art/fake.png: sprite "fake.png")",
  };
  std::string all;
  for (auto& l : run.lines) all += l + "\n";
  for (const auto& e : expected) {
    int hits = 0;
    // Matches at position 0 only, so an entry of `expected` may stop early, as the one for
    // fonts.json does after "file".
    for (const auto& l : run.lines) hits += l.rfind(e, 0) == 0;
    EXPECT_EQ(hits, 1) << e << "\nin:\n" << all;
  }
  // Rules out extra lines. Ten edits give eleven lines, because the missing font file is reported
  // for fonts.json and again for the label that uses it.
  EXPECT_EQ(run.lines.size(), expected.size()) << all;
}

}  // namespace
}  // namespace content_test
