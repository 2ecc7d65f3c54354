#pragma once
// Text as runs of one style, and runs broken into lines that fit a width. Pure layout: the
// measuring is passed in, so that it can be tested without fonts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Color.h"

namespace kelvora::app::render {

/// A stretch of text in one style. `size` is the font size in pixels.
struct TextRun {
  std::string text;
  engine::Color color = engine::Color::White();
  bool bold = false;
  bool italic = false;
  float size = 14;
};

/// Splits `text` at <b>, <i>, <color=#RRGGBB[AA]|name> and <size=N> tags (sizes scaled by
/// `sizeScale`, as the text's own size is). Tags that are not recognised, or not closed in
/// order, stay as text. Without `rich` the whole text is one run.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base, bool rich, float sizeScale = 1.f);

/// Strips recognised tags: the plain text that ParseRichText would draw.
std::string PlainText(std::string_view text);

/// One piece of a run placed on a line, x from the line's left edge.
struct PlacedPiece {
  size_t run = 0;
  std::string text;
  int line = 0;
  float x = 0;
  float width = 0;
};

struct TextBlock {
  std::vector<PlacedPiece> pieces;
  std::vector<float> lineWidths;
  std::vector<float> lineHeights;
  float width = 0;
  float height = 0;
};

/// Width and line height of `text` drawn in `run`'s style.
using Measure = std::function<glm::vec2(const TextRun& run, std::string_view text)>;

/// Lays runs out in lines no wider than `maxWidth` (<= 0: no wrapping): lines break at spaces,
/// between CJK characters and at line breaks; a word wider than a line is broken by characters.
TextBlock WrapText(const std::vector<TextRun>& runs, float maxWidth, const Measure& measure);

/// Decodes one UTF-8 code point at `i` (advancing it); malformed bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace kelvora::app::render
