// The gallery's scripts (docs/screenshots/*.kvs) run through their runner as anyone would run
// them, into a scratch folder: every picture they name is written, in both languages, at the
// size asked for, and is not blank. Pixels are not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScratchFolder.h"
#include "engine/platform/Images.h"
#include "support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGallery = fs::path(KELVORA_SOURCE_DIR) / "docs/screenshots";

// The sizes have defaults, so a case built from a script name alone runs at 540x960.
struct Case {
  std::string script;
  int width = 540, height = 960;
};

// GoogleTest finds this by its name and argument type and uses it to describe the parameter in
// failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.script << " at " << c.width << "x" << c.height; }

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const auto& entry : fs::directory_iterator(kGallery))
    if (entry.path().extension() == ".kvs") out.push_back({entry.path().filename().string()});
  // Directory order is unspecified; sorting keeps the order of the tests the same on every
  // machine.
  std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.script < b.script; });
  out.push_back({"menu.kvs", 1080, 1920});  // the large phone: same layout, twice the pixels
  return out;
}

// Collects the file names of the screenshot steps, so the expected pictures follow the script
// without a second list. Text after '#' is cut off first, and blank lines fail the extraction and
// are passed over.
std::vector<std::string> ShotsOf(const fs::path& script) {
  std::vector<std::string> shots;
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb, file;
    if (words >> verb >> file && verb == "screenshot") shots.push_back(file);
  }
  return shots;
}

// A blank or nearly blank frame (nothing drawn, one colour, a failed render) has few colours.
size_t Colours(const engine::Texture& t) {
  std::set<uint32_t> seen;
  // Looks at every seventh pixel, four bytes each, and stops at 1000 colours, which is far above
  // what the caller asks for and keeps large pictures cheap. Alpha is left out.
  for (size_t i = 0; i + 3 < t.rgba.size() && seen.size() < 1000; i += 4 * 7)
    seen.insert(t.rgba[i] | t.rgba[i + 1] << 8 | t.rgba[i + 2] << 16);
  return seen.size();
}

class ScreenshotScriptsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenshotScriptsTest, WritesEveryPictureInBothLanguages) {
  const Case& c = GetParam();
  const kelvora::app::ScratchFolder scratch("kelvora-gallery");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path& dir = scratch.path();
  const std::vector<std::string> shots = ShotsOf(kGallery / c.script);
  // Without a picture to look for, the loops below would check nothing and the test would pass.
  ASSERT_FALSE(shots.empty()) << c.script << " takes no screenshot";
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  const std::string command = (kGallery / "make").string() + " --kelvora " + KELVORA_BINARY + " --out " +
                              (dir / "out").string() + " --size " + size + " " + (kGallery / c.script).string();
  // std::system returns only a status, so the script's stderr goes to a file and is read back for
  // the failure message.
  const std::string errFile = (dir / "make.err").string();
  const int status = std::system((command + " >/dev/null 2>" + errFile).c_str());
  std::ifstream errIn(errFile);
  std::stringstream err;
  err << errIn.rdbuf();
  ASSERT_EQ(status, 0) << err.str();
  for (const char* language : {"en", "zh"})
    for (const std::string& shot : shots) {
      // The runner writes one folder per language, so the same shot is looked for under out/en and
      // out/zh.
      const fs::path file = dir / "out" / language / shot;
      auto picture = engine::Images::Load(file);
      ASSERT_TRUE(picture) << file;
      EXPECT_EQ(picture->width, c.width) << file;
      EXPECT_EQ(picture->height, c.height) << file;
      EXPECT_GT(Colours(*picture), 16u) << file << " looks blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Gallery, ScreenshotScriptsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = fs::path(info.param.script).stem().string();
                           // Test names may hold only letters, digits and underscores, and must
                           // differ. The size is part of the name because menu.kvs can appear
                           // twice, as menu_540x960 and menu_1080x1920.
                           std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
