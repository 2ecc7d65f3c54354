// Rich-text runs and line breaking, with a fixed-width "font": 10 px per character, 20 px lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render/RichText.h"

namespace {

namespace render = kelvora::app::render;
using render::TextRun;

// Measures text with a made-up font so that line breaks can be worked out by hand: every code
// point is half the run's size wide, Chinese ones included. The tests parse tagged text into runs,
// wrap the runs with this measure and join the resulting pieces back into one string per line.
// Both the parser's fallbacks and the decoder's handling of bad bytes are covered.
glm::vec2 Mono(const TextRun& run, std::string_view s) {
  size_t n = 0;
  // The loop has no step of its own, because NextCodePoint moves i past what it read.
  for (size_t i = 0; i < s.size();) {
    render::NextCodePoint(s, i);
    ++n;
  }
  return {static_cast<float>(n) * run.size / 2, run.size};
}

// Sized by the line heights and not by the pieces, so a line without pieces would still appear as
// an empty string.
std::vector<std::string> Lines(const render::TextBlock& b) {
  std::vector<std::string> out(b.lineHeights.size());
  for (const auto& p : b.pieces) out[p.line] += p.text;
  return out;
}

TEST(RichTextTest, TagsMakeRuns) {
  TextRun base;
  base.size = 20;
  base.color = {0, 0, 0, 1};
  auto runs = render::ParseRichText("a <b>bold</b> <color=#FF0000>red <size=15>small</size></color>", base, true, 2.f);
  // The fifth run is the single space between </b> and <color>, at index 2.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "a ");
  EXPECT_EQ(runs[1].text, "bold");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[3].text, "red ");
  EXPECT_EQ(runs[3].color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[4].text, "small");
  EXPECT_FLOAT_EQ(runs[4].size, 30.f);  // 15 canvas units at scale 2
  EXPECT_EQ(runs[4].color, (engine::Color{1, 0, 0, 1}));

  // What is not a tag, or closes out of order, is text.
  EXPECT_EQ(render::PlainText("1 < 2 > 0"), "1 < 2 > 0");
  // The opening tag is consumed although nothing closes it, while the closing tag that doesn't
  // match stays as text.
  EXPECT_EQ(render::PlainText("<b>x</i>"), "x</i>");
  EXPECT_EQ(render::PlainText("<color=nope>x</color>"), "<color=nope>x</color>");
  EXPECT_EQ(render::PlainText("<color=red>x</color>"), "x");
  // Without rich text the tags are drawn as written.
  EXPECT_EQ(render::ParseRichText("<b>x</b>", base, false).front().text, "<b>x</b>");
}

TEST(RichTextTest, WrapsAtSpacesAndBetweenChineseCharacters) {
  TextRun base;
  base.size = 20;
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // A trailing space stays on its line and counts towards the width: "Next " is 50 px, and adding
  // "level" would make 100, over the limit of 60. A line may fill the width exactly, as "Level"
  // does at 50.
  const std::vector<Case> cases = {
      {"fits", "Level 1", 200, {"Level 1"}},
      {"breaks at the space", "Next level", 60, {"Next ", "level"}},
      {"no wrapping at width 0", "Next level", 0, {"Next level"}},
      {"line breaks kept", "a\nb", 200, {"a", "b"}},
      {"a long word is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"Chinese breaks anywhere", "下一关卡开始", 30, {"下一关", "卡开始"}},
      {"mixed", "关卡 Level", 50, {"关卡 ", "Level"}},
  };
  for (const Case& c : cases) {
    const auto runs = render::ParseRichText(c.text, base, true);
    const auto block = render::WrapText(runs, c.width, Mono);
    EXPECT_EQ(Lines(block), c.lines) << c.name;
    // Width 0 turns wrapping off, so there is no limit to hold the lines to.
    if (c.width > 0) {
      for (float w : block.lineWidths) EXPECT_LE(w, c.width) << c.name;
    }
    EXPECT_FLOAT_EQ(block.height, 20.f * c.lines.size()) << c.name;
  }
}

TEST(RichTextTest, DecodesUtf8AndSurvivesBadBytes) {
  // A good three-byte character, a byte that can't start one, and a sequence cut off by the end of
  // the string. Each bad byte gives one replacement character and moves i on, so the loop ends.
  const std::string s = "a\xE5\x85\xB3\xFF\xC3";
  size_t i = 0;
  std::vector<char32_t> cps;
  while (i < s.size()) cps.push_back(render::NextCodePoint(s, i));
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'关', U'\uFFFD', U'\uFFFD'}));
}

}  // namespace
