/*
 * Turns marked-up UTF-8 text into styled runs and lays those runs out in lines. ParseRichText and
 * PlainText share Scan, which finds tags through ReadTag and hands out text and tags in order, so
 * both agree on what counts as markup. WrapText has Atoms cut the runs into unbreakable stretches,
 * fills lines greedily, then measures the joined pieces again to place them. Pieces refer to runs
 * by index, so a TextBlock only makes sense together with the runs it was made from.
 */
#include "app/render/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace kelvora::app::render {

// The index must be inside the string. The lead byte gives the number of continuation bytes, and
// each of those adds six bits: C3 A9 has one, so the mask 0x1F leaves 3, and (3 << 6) | 0x29 is
// U+00E9.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return c;
  }
  if (extra < 0) {
    ++i;
    return U'\uFFFD';
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      // Skips the lead byte alone, so the byte that broke the sequence is read again as a possible
      // start of the next character.
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

namespace {

std::optional<engine::Color> ParseColor(std::string_view v) {
  if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
    if (ec != std::errc() || p != v.data() + v.size()) return std::nullopt;
    // Six digits get an opaque alpha, so both forms unpack alike: #FF8000 becomes 0xFF8000FF,
    // about 1, 0.5, 0, 1.
    if (v.size() == 6) value = (value << 8) | 0xFF;
    return engine::Color{((value >> 24) & 0xFF) / 255.f, ((value >> 16) & 0xFF) / 255.f, ((value >> 8) & 0xFF) / 255.f,
                         (value & 0xFF) / 255.f};
  }
  struct Named {
    const char* name;
    engine::Color color;
  };
  static const Named names[] = {{"red", {1, 0, 0, 1}},         {"green", {0, 0.5f, 0, 1}},       {"blue", {0, 0, 1, 1}},
                                {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},          {"yellow", {1, 1, 0, 1}},
                                {"orange", {1, 0.65f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                {"cyan", {0, 1, 1, 1}},        {"magenta", {1, 0, 1, 1}},        {"purple", {0.5f, 0, 0.5f, 1}},
                                {"lime", {0, 1, 0, 1}},        {"brown", {0.65f, 0.16f, 0.16f, 1}}};
  for (const auto& n : names)
    if (v == n.name) return n.color;
  return std::nullopt;
}

enum class TagKind { Bold, Italic, Color, Size };

struct Tag {
  TagKind kind;
  bool closing = false;
  engine::Color color;
  float size = 0;
  size_t length = 0;  // bytes of the tag text
};

// Reads a tag only at the very start of the text; nullopt means that the < there is plain text.
// For <color=red> the body is color=red and the length 11. A bad value rejects an opening tag, and
// a closing tag may carry no value at all.
std::optional<Tag> ReadTag(std::string_view s) {
  if (s.size() < 3 || s[0] != '<') return std::nullopt;
  const size_t close = s.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = s.substr(1, close - 1);
  Tag tag{};
  tag.length = close + 1;
  if (!body.empty() && body[0] == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  const size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
  if (name == "b" && eq == std::string_view::npos) tag.kind = TagKind::Bold;
  else if (name == "i" && eq == std::string_view::npos) tag.kind = TagKind::Italic;
  else if (name == "color") {
    tag.kind = TagKind::Color;
    if (!tag.closing) {
      auto c = ParseColor(value);
      if (!c) return std::nullopt;
      tag.color = *c;
    } else if (eq != std::string_view::npos) {
      return std::nullopt;
    }
  } else if (name == "size") {
    tag.kind = TagKind::Size;
    if (!tag.closing) {
      float v = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (ec != std::errc() || p != value.data() + value.size() || v <= 0) return std::nullopt;
      tag.size = v;
    } else if (eq != std::string_view::npos) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return tag;
}

// Tags close in the order they opened; anything else is shown as written.
template <class OnText, class OnTag>
void Scan(std::string_view text, OnText onText, OnTag onTag) {
  std::vector<TagKind> open;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      if (auto tag = ReadTag(text.substr(i))) {
        // An opening tag always fits; a closing one must match the last one still open. In
        // <b><i>x</b> the final tag stays as text, since italic is on top.
        const bool fits = tag->closing ? (!open.empty() && open.back() == tag->kind) : true;
        if (fits) {
          if (i > start) onText(text.substr(start, i - start));
          if (tag->closing) open.pop_back();
          else open.push_back(tag->kind);
          onTag(*tag);
          i += tag->length;
          start = i;
          continue;
        }
      }
    }
    // A rejected < moves on by one byte, not past the next >, so in <a<b> the inner <b> is still
    // found.
    ++i;
  }
  if (start < text.size()) onText(text.substr(start));
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base, bool rich, float sizeScale) {
  std::vector<TextRun> runs;
  if (!rich) {
    TextRun r = base;
    r.text = std::string(text);
    if (!r.text.empty()) runs.push_back(std::move(r));
    return runs;
  }
  // The bottom entry is the base style. Scan passes on a closing tag only after its matching
  // opening one, so pop_back never removes that entry. A tag left open keeps its style until the
  // end of the text.
  std::vector<TextRun> stack{base};
  Scan(
      text,
      [&](std::string_view piece) {
        TextRun r = stack.back();
        r.text = std::string(piece);
        // Merges with the previous run when the style is unchanged, as in a<b></b>c, which gives
        // the single run ac.
        if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold && runs.back().italic == r.italic &&
            runs.back().size == r.size)
          runs.back().text += r.text;
        else
          runs.push_back(std::move(r));
      },
      [&](const Tag& tag) {
        if (tag.closing) {
          stack.pop_back();
          return;
        }
        TextRun next = stack.back();
        switch (tag.kind) {
          case TagKind::Bold: next.bold = true; break;
          case TagKind::Italic: next.italic = true; break;
          case TagKind::Color: next.color = tag.color; break;
          case TagKind::Size: next.size = tag.size * sizeScale; break;
        }
        stack.push_back(next);
      });
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  Scan(text, [&](std::string_view piece) { out += piece; }, [](const Tag&) {});
  return out;
}

namespace {

bool IsCjk(char32_t c) {
  // The first range also covers kana and CJK punctuation such as U+3002, so these become atoms of
  // their own too.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// An unbreakable stretch: a word with its trailing spaces, one CJK character, or a line break.
struct Atom {
  size_t run;
  std::string text;
  size_t trailingSpaces = 0;  // bytes
  bool newline = false;
};

std::vector<Atom> Atoms(const std::vector<TextRun>& runs) {
  std::vector<Atom> atoms;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].text;
    size_t i = 0;
    Atom cur{r, {}, 0, false};
    const auto flush = [&] {
      if (!cur.text.empty()) atoms.push_back(cur);
      cur = Atom{r, {}, 0, false};
    };
    while (i < s.size()) {
      const size_t at = i;
      const char32_t c = NextCodePoint(s, i);
      const std::string_view bytes(s.data() + at, i - at);
      if (c == U'\n') {
        flush();
        atoms.push_back(Atom{r, {}, 0, true});
      } else if (c == U' ' || c == U'\t') {
        cur.text += ' ';
        // A tab is stored as one space, so this count is also the byte length of the spaces at the
        // end of the atom's text.
        ++cur.trailingSpaces;
      } else if (IsCjk(c)) {
        flush();
        cur.text = std::string(bytes);
        flush();
      } else {
        // The first character after spaces starts a new atom: "ab  cd" gives "ab  " and "cd".
        if (cur.trailingSpaces > 0) flush();
        cur.text += bytes;
      }
    }
    flush();
  }
  return atoms;
}

}  // namespace

TextBlock WrapText(const std::vector<TextRun>& runs, float maxWidth, const Measure& measure) {
  TextBlock block;
  const std::vector<Atom> atoms = Atoms(runs);
  // Each line: a list of (run, text) joined where the run is the same.
  struct LinePiece {
    size_t run;
    std::string text;
  };
  std::vector<std::vector<LinePiece>> lines(1);
  std::vector<float> widths(1, 0.f);
  const auto add = [&](size_t run, const std::string& text) {
    auto& line = lines.back();
    if (!line.empty() && line.back().run == run) line.back().text += text;
    else line.push_back({run, text});
  };
  const auto newLine = [&] {
    lines.emplace_back();
    widths.push_back(0.f);
  };
  for (const Atom& atom : atoms) {
    if (atom.newline) {
      newLine();
      continue;
    }
    const TextRun& run = runs[atom.run];
    const std::string word = atom.text.substr(0, atom.text.size() - atom.trailingSpaces);
    const float full = measure(run, atom.text).x;
    const float bare = word.empty() ? 0.f : measure(run, word).x;
    // Trailing spaces are left out of the test, so they may hang over the edge: with 60 used of
    // 100, a word of 38 and a space of 5 still fits, and the line then counts 103. A line of zero
    // width is not ended here, which would leave a blank line above a long word.
    if (maxWidth > 0 && widths.back() > 0 && widths.back() + bare > maxWidth) newLine();
    if (maxWidth > 0 && bare > maxWidth && !word.empty()) {
      // Too long for any line: break it between characters.
      std::string part;
      size_t i = 0;
      while (i < word.size()) {
        const size_t at = i;
        NextCodePoint(word, i);
        const std::string next = part + word.substr(at, i - at);
        // The part must hold a character before a break, so each line takes at least one even when
        // it alone is wider than maxWidth, and the loop always moves on.
        if (!part.empty() && widths.back() + measure(run, next).x > maxWidth) {
          add(atom.run, part);
          widths.back() += measure(run, part).x;
          newLine();
          part = word.substr(at, i - at);
        } else {
          part = next;
        }
      }
      const std::string rest = part + atom.text.substr(word.size());
      add(atom.run, rest);
      widths.back() += measure(run, rest).x;
      continue;
    }
    add(atom.run, atom.text);
    widths.back() += full;
  }
  // Measure the pieces as they will be drawn; trailing spaces do not count towards a line's width.
  float lineHeightFallback = runs.empty() ? 0.f : measure(runs.front(), "").y;
  for (size_t l = 0; l < lines.size(); ++l) {
    float x = 0, height = 0, visible = 0;
    for (auto& piece : lines[l]) {
      const glm::vec2 size = measure(runs[piece.run], piece.text);
      std::string trimmed = piece.text;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      // Each piece overwrites this value, so the last one decides the line's width: "ab " at 25
      // with "ab" at 20 gives 20, while x moves on by 25.
      visible = x + (trimmed.size() == piece.text.size() ? size.x : measure(runs[piece.run], trimmed).x);
      block.pieces.push_back({piece.run, piece.text, static_cast<int>(l), x, size.x});
      x += size.x;
      height = std::max(height, size.y);
    }
    // A line without pieces, such as one between two line breaks, takes the height of an empty
    // string in the first run's style.
    if (height == 0) height = lineHeightFallback;
    block.lineWidths.push_back(visible);
    block.lineHeights.push_back(height);
    block.width = std::max(block.width, visible);
    block.height += height;
  }
  return block;
}

}  // namespace kelvora::app::render
