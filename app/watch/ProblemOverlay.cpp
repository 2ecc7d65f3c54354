/*
 * Paints the reload's problem lines as a red band across the top of the screen. The list is read
 * afresh on each draw, so the band goes once it is empty, and the text scales with the screen
 * height.
 */
#include "app/watch/ProblemOverlay.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora::app::watch {
namespace {

// Breaks a line at spaces into pieces of about `width` characters (a long word is cut).
std::vector<std::string> Wrap(const std::string& line, size_t width) {
  std::vector<std::string> out;
  std::string rest = line;
  while (rest.size() > width) {
    // Searching back from index `width` lets a piece fill the width exactly: "abcd efgh" at 4
    // gives "abcd" and "efgh".
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    out.push_back(rest.substr(0, cut));
    rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
  return out;
}

}  // namespace

void ProblemOverlay::Draw(render::Renderer& r) {
  const auto& problems = reload_.problems();
  if (problems.empty()) return;
  const glm::vec2 size(r.size());
  const float px = std::max(12.f, size.y * 0.017f);
  const float lineH = px * 1.35f;
  // The floor of 16 also keeps Wrap finite: at width 0 it would cut nothing off and loop for ever.
  const size_t width = static_cast<size_t>(std::max(16.f, size.x * 0.94f / (px * 0.55f)));
  std::vector<std::string> lines{"Content does not load: the game runs the old scene"};
  for (const auto& p : problems)
    for (auto& piece : Wrap(p, width)) lines.push_back(std::move(piece));
  const size_t fits = static_cast<size_t>(std::max(2.f, size.y * 0.6f / lineH));
  if (lines.size() > fits) {
    // The count line takes a row itself: 30 lines with room for 26 keep 25 and report 5 hidden.
    const size_t hidden = lines.size() - fits + 1;
    lines.resize(fits - 1);
    lines.push_back("... and " + std::to_string(hidden) + " more line(s): kelvora check");
  }
  const float h = lineH * static_cast<float>(lines.size()) + px;
  r.FillRect({0, 0, size.x, h}, {0.35f, 0.05f, 0.05f, 0.9f});
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = px * 0.5f + lineH * (static_cast<float>(i) + 0.5f);
    r.DrawLabel(lines[i], {size.x / 2, y}, i == 0 ? px * 1.1f : px, {1, 0.93f, 0.85f, 1});
  }
}

}  // namespace kelvora::app::watch
