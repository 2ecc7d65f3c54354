// The difficulty chart of `kelvora check --levels --report`: plain SVG, written here by hand so
// that the report needs nothing beyond the binary.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelCheck.h"

namespace kelvora::app {
namespace {

// Layout, in SVG user units.
constexpr float kLeft = 64, kRight = 24, kColumn = 68, kGap = 28;
// SVG's y grows downwards. The time plot covers 134 to 374 and the strength plot 424 to 534; what
// is left down to kBottom holds the three label lines under each column, so moving one block means
// checking the others.
constexpr float kTitleTop = 28, kTimeTop = 134, kTimeHeight = 240, kStrengthTop = 424, kStrengthHeight = 110;
constexpr float kBottom = 592;
// The dark shades draw the median ticks over the bars of the lighter shade, and kWinDark also the
// curve of win times.
constexpr const char *kWin = "#2e9d4f", *kWinDark = "#17602d", *kIdle = "#d9822b", *kIdleDark = "#8a4a0c";
constexpr const char *kCastle = "#8a5a44", *kBlock = "#7d8b99", *kFail = "#c62828";

// Works byte by byte. The unsigned cast matters for names in UTF-8: where char is signed, their
// bytes would compare as negative and be dropped as control characters.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line breaks are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

/// A round top for an axis that reaches `value`, and its step: 1, 2 or 5 times a power of ten.
std::pair<float, float> NiceScale(float value, int ticks) {
  // Zero or less would break the logarithm, and a top of 0 would make the callers divide by zero.
  if (value <= 0) value = 1;
  const float raw = value / static_cast<float>(ticks);
  const float power = std::pow(10.f, std::floor(std::log10(raw)));
  float step = power;
  // For 95 and 6 ticks, raw is 15.8 and power 10, so the factor 2 gives a step of 20 and a top of
  // 100. `ticks` is a target, not a promise: this axis has five steps. The factor 10 catches
  // whatever is left above 5 times the power.
  for (const float f : {1.f, 2.f, 5.f, 10.f})
    if (raw <= f * power) {
      step = f * power;
      break;
    }
  return {std::ceil(value / step) * step, step};
}

struct Spread {
  float low = 0, median = 0, high = 0;
  bool all = false;  // every play ended the way it should
  size_t count = 0;  // plays that did
};

/// The range and median of the plays that ended with `end`.
Spread SpreadOf(const std::vector<LevelPlay>& plays, LevelPlay::End end) {
  std::vector<float> times;
  for (const LevelPlay& p : plays)
    if (p.end == end) times.push_back(p.seconds);
  Spread s;
  s.count = times.size();
  // Without any plays `all` is false, so an unplayed level is marked as short rather than as good.
  s.all = !plays.empty() && times.size() == plays.size();
  // The times stay 0 here; callers test `count` before using them.
  if (times.empty()) return s;
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  s.low = times.front();
  s.high = times.back();
  s.median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.f;
  return s;
}

// Writes SVG elements to the stream in call order, which is also the stacking order: later shapes
// cover earlier ones. `extra` is pasted in unescaped right after an attribute, so it must begin
// with a space and be well-formed. The stream is held by reference and must outlive the chart.
class Chart {
 public:
  explicit Chart(std::ostringstream& out) : out_(out) {}
  void Text(float x, float y, const std::string& text, const char* extra = "") {
    out_ << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\"" << extra << ">" << Escape(text) << "</text>\n";
  }
  void Line(float x1, float y1, float x2, float y2, const char* stroke, float width, const char* extra = "") {
    out_ << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2)
         << "\" stroke=\"" << stroke << "\" stroke-width=\"" << Num(width) << "\"" << extra << "/>\n";
  }
  // Negative sizes are an error in SVG, so they are drawn as 0.
  void Rect(float x, float y, float w, float h, const char* fill, const char* extra = "") {
    out_ << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(std::max(w, 0.f)) << "\" height=\""
         << Num(std::max(h, 0.f)) << "\" fill=\"" << fill << "\"" << extra << "/>\n";
  }
  /// A range bar with its median tick, or a cross at the top when no play ended as it should.
  void Range(float x, const Spread& s, float top, float scale, const char* fill, const char* dark, float limitY) {
    if (s.count == 0) {
      Cross(x, limitY);
      return;
    }
    // The slowest play is the top edge, as y grows downwards. With top 134 and scale 2, plays from
    // 40 to 60 s give a bar from y 254 to 294.
    const float y1 = top + kTimeHeight - s.high * scale, y2 = top + kTimeHeight - s.low * scale;
    // A single seed, or equal times, would give a bar of no height; 2 units keep it visible.
    Rect(x - 6, y1, 12, std::max(y2 - y1, 2.f), fill, " rx=\"3\" fill-opacity=\"0.75\"");
    const float ym = top + kTimeHeight - s.median * scale;
    Line(x - 10, ym, x + 10, ym, dark, 3);
    // When some seeds ended as they should and others did not, the bar covers the good ones and
    // the cross marks the rest.
    if (!s.all) Cross(x, limitY);
  }
  void Cross(float x, float y) {
    Line(x - 6, y - 6, x + 6, y + 6, kFail, 3);
    Line(x - 6, y + 6, x + 6, y - 6, kFail, 3);
  }

 private:
  std::ostringstream& out_;
};

}  // namespace

std::string DifficultyChart(const std::vector<LevelVerdict>& verdicts, float limit) {
  // Columns in play order, a gap between categories.
  std::vector<float> xs;
  // `xs` holds the centre of each column. Two levels in one category and one in the next land at
  // 98, 166 and 262, the last moved on by the gap.
  float x = kLeft;
  for (size_t i = 0; i < verdicts.size(); ++i) {
    if (i > 0 && verdicts[i].category != verdicts[i - 1].category) x += kGap;
    xs.push_back(x + kColumn / 2);
    x += kColumn;
  }
  // The title and legend do not shrink with the number of columns, so a chart of few levels keeps
  // a minimum width for them.
  const float width = std::max(x + kRight, 620.f);
  float longest = 0;
  int strongest = 0;
  size_t seeds = 0;
  bool anyShort = false;  // a play that did not end as it should reaches the limit
  for (const LevelVerdict& v : verdicts) {
    // Both players share one time axis, so the longest play of either sets it, however that play
    // ended.
    for (const auto* plays : {&v.automatic, &v.idle})
      for (const LevelPlay& p : *plays) longest = std::max(longest, p.seconds);
    anyShort = anyShort || !SpreadOf(v.automatic, LevelPlay::End::Won).all || !SpreadOf(v.idle, LevelPlay::End::Lost).all;
    strongest = std::max({strongest, v.castlePower, v.blockPower});
    seeds = std::max(seeds, v.seeds.size());
  }
  // Stretches the axis to the limit, where the crosses and the dashed line go, even if the plays
  // themselves ended sooner.
  if (anyShort) longest = std::max(longest, limit);
  const auto [timeTop, timeStep] = NiceScale(longest, 6);
  const auto [strengthTop, strengthStep] = NiceScale(static_cast<float>(strongest), 4);
  const float timeScale = kTimeHeight / timeTop, strengthScale = kStrengthHeight / strengthTop;

  std::ostringstream out;
  Chart chart(out);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(kBottom)
      << "\" viewBox=\"0 0 " << Num(width) << " " << Num(kBottom) << "\" font-family=\"DejaVu Sans, sans-serif\" "
      << "font-size=\"12\" fill=\"#263238\">\n";
  chart.Rect(0, 0, width, kBottom, "#ffffff");
  chart.Text(kLeft, kTitleTop, "Level difficulty", " font-size=\"18\" font-weight=\"bold\"");
  chart.Text(kLeft, kTitleTop + 20,
             "Game seconds over " + std::to_string(seeds) + (seeds == 1 ? " seed" : " seeds") +
                 ": bar from fastest to slowest play, tick at the median",
             " fill=\"#546e7a\"");
  // Legend.
  float lx = kLeft;
  float ly = kTitleTop + 40;
  // SVG does not flow text, so the width of a label is estimated at 7 units a character to place
  // the next entry. `lx` is captured by reference and moves on with each call.
  auto legend = [&](const char* fill, const std::string& label) {
    chart.Rect(lx, ly - 9, 12, 12, fill, " rx=\"2\"");
    chart.Text(lx + 17, ly + 1, label);
    lx += 24 + 7.f * static_cast<float>(label.size());
  };
  legend(kWin, "automatic player wins");
  legend(kIdle, "idle player loses");
  chart.Line(lx + 2, ly - 9, lx + 14, ly + 3, kFail, 3);
  chart.Line(lx + 2, ly + 3, lx + 14, ly - 9, kFail, 3);
  chart.Text(lx + 19, ly + 1, "a seed that did not");
  // Back to the left edge for the second row, 18 units lower.
  lx = kLeft;
  ly += 18;
  legend(kCastle, "castle strength (all castles)");
  legend(kBlock, "block strength (all blocks)");

  // The time axis and its grid.
  for (float t = 0; t <= timeTop + timeStep / 2; t += timeStep) {
    const float y = kTimeTop + kTimeHeight - t * timeScale;
    chart.Line(kLeft - 4, y, width - kRight, y, t == 0 ? "#90a4ae" : "#eceff1", 1);
    // Num writes "20.0"; dropping the last two characters leaves "20".
    chart.Text(kLeft - 8, y + 4, Num(t).substr(0, Num(t).size() - 2), " text-anchor=\"end\" fill=\"#546e7a\"");
  }
  // Turned about its own position so that it reads upwards. The joined attributes are a temporary
  // string, which lives until the call returns, and Text has written them out by then.
  chart.Text(16, kTimeTop + kTimeHeight / 2, "seconds",
             (" text-anchor=\"middle\" fill=\"#546e7a\" transform=\"rotate(-90 16 " + Num(kTimeTop + kTimeHeight / 2) +
              ")\"")
                 .c_str());
  // A limit above the axis is held at its top edge. The crosses use this height too, but they are
  // drawn only when some play fell short, and then the axis already reaches the limit.
  const float limitY = kTimeTop + kTimeHeight - std::min(limit, timeTop) * timeScale;
  if (anyShort) {
    chart.Line(kLeft, limitY, width - kRight, limitY, kFail, 1, " stroke-dasharray=\"4 3\"");
    chart.Text(width - kRight, limitY - 4, "limit " + Num(limit) + " s", " text-anchor=\"end\" fill=\"#c62828\"");
  }
  // The strength axis.
  for (float s = 0; s <= strengthTop + strengthStep / 2; s += strengthStep) {
    const float y = kStrengthTop + kStrengthHeight - s * strengthScale;
    chart.Line(kLeft - 4, y, width - kRight, y, s == 0 ? "#90a4ae" : "#eceff1", 1);
    chart.Text(kLeft - 8, y + 4, std::to_string(static_cast<int>(s)), " text-anchor=\"end\" fill=\"#546e7a\"");
  }
  chart.Text(16, kStrengthTop + kStrengthHeight / 2, "strength",
             (" text-anchor=\"middle\" fill=\"#546e7a\" transform=\"rotate(-90 16 " +
              Num(kStrengthTop + kStrengthHeight / 2) + ")\"")
                 .c_str());

  for (size_t i = 0; i < verdicts.size(); ++i) {
    const LevelVerdict& v = verdicts[i];
    const float cx = xs[i];
    // Relies on the levels of a category standing next to each other, as CheckLevels lists them. A
    // category split in two would get two headings.
    const bool first = i == 0 || v.category != verdicts[i - 1].category;
    if (first) {
      size_t last = i;
      while (last + 1 < verdicts.size() && verdicts[last + 1].category == v.category) ++last;
      // The heading's line spans the category's columns, 4 units in from the outer edges, so that
      // neighbours do not touch.
      const float x0 = cx - kColumn / 2 + 4, x1 = xs[last] + kColumn / 2 - 4;
      chart.Text((x0 + x1) / 2, kTimeTop - 14, v.categoryName.empty() ? "category " + std::to_string(v.category)
                                                                      : v.categoryName,
                 " text-anchor=\"middle\" font-weight=\"bold\"");
      chart.Line(x0, kTimeTop - 8, x1, kTimeTop - 8, "#90a4ae", 1);
      // The curve of the category: the automatic player's median win times joined up.
      std::string points;
      for (size_t j = i; j <= last; ++j) {
        const Spread s = SpreadOf(verdicts[j].automatic, LevelPlay::End::Won);
        // A level without a win has no median; the curve runs straight on to the next level that
        // has one.
        if (s.count == 0) continue;
        // The offset of 9 is that of the automatic player's bar below, so the curve passes through
        // its median ticks.
        points += Num(xs[j] - 9) + "," + Num(kTimeTop + kTimeHeight - s.median * timeScale) + " ";
      }
      if (!points.empty())
        out << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << kWinDark
            << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>\n";
    }
    // A title inside a group is shown by browsers as a tooltip for everything in that group. It
    // goes to the stream directly rather than through Text, so it has to be escaped here.
    out << "<g>\n<title>" << Escape(v.file + ": automatic " + Describe(v.automatic, v.seeds) + "; idle " +
                                    Describe(v.idle, v.seeds) + "; castles " + std::to_string(v.castlePower) +
                                    ", blocks " + std::to_string(v.blockPower))
        << "</title>\n";
    // Invisible, but a shape with zero opacity still takes the pointer, so the tooltip appears
    // anywhere in the column and not just over the bars. Drawn before the bars so that it lies
    // beneath them.
    chart.Rect(cx - kColumn / 2 + 2, kTimeTop, kColumn - 4, kStrengthTop + kStrengthHeight - kTimeTop, "#000000",
               " fill-opacity=\"0\"");
    chart.Range(cx - 9, SpreadOf(v.automatic, LevelPlay::End::Won), kTimeTop, timeScale, kWin, kWinDark, limitY);
    chart.Range(cx + 9, SpreadOf(v.idle, LevelPlay::End::Lost), kTimeTop, timeScale, kIdle, kIdleDark, limitY);
    // Strengths, with their numbers over the bars.
    const float base = kStrengthTop + kStrengthHeight;
    // Both strengths use the same scale, so the two bars can be compared by eye.
    const float hc = static_cast<float>(v.castlePower) * strengthScale, hb = static_cast<float>(v.blockPower) * strengthScale;
    // The pair stands on either side of the centre with a gap of 4 between them, and the numbers
    // sit 4 units above their tops.
    chart.Rect(cx - 16, base - hc, 14, hc, kCastle);
    chart.Rect(cx + 2, base - hb, 14, hb, kBlock);
    chart.Text(cx - 9, base - hc - 4, std::to_string(v.castlePower), " text-anchor=\"middle\" font-size=\"10\"");
    chart.Text(cx + 9, base - hb - 4, std::to_string(v.blockPower), " text-anchor=\"middle\" font-size=\"10\"");
    // Category and level in the C-L form that ParseLevel reads, in red when the level has a
    // problem.
    chart.Text(cx, base + 20, std::to_string(v.category) + "-" + std::to_string(v.level),
               v.problem.empty() ? " text-anchor=\"middle\" font-weight=\"bold\""
                                 : " text-anchor=\"middle\" font-weight=\"bold\" fill=\"#c62828\"");
    const std::string counts = std::to_string(v.castles) + (v.castles == 1 ? " castle" : " castles");
    chart.Text(cx, base + 34, counts, " text-anchor=\"middle\" font-size=\"10\" fill=\"#546e7a\"");
    chart.Text(cx, base + 46, std::to_string(v.blocks) + (v.blocks == 1 ? " block" : " blocks"),
               " text-anchor=\"middle\" font-size=\"10\" fill=\"#546e7a\"");
    out << "</g>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace kelvora::app
