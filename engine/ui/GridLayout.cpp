/*
 * Arranges child rects as a block around the middle of their parent by writing their anchors and
 * anchored positions.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine::ui {

KV_DESCRIBE(GridLayout, "engine.UI.GridLayout", Component) {
  type.Field("cellSize", &GridLayout::cellSize);
  type.Field("spacing", &GridLayout::spacing);
  type.Field("columns", &GridLayout::columns);
}

void GridLayout::Arrange() {
  std::vector<RectTransform*> cells;
  const Transform* own = transform();
  for (int i = 0; i < own->childCount(); ++i) {
    GameObject* child = own->GetChild(i)->gameObject();
    if (!child->activeSelf() || child->IsDestroyRequested()) continue;
    if (auto* rect = child->rectTransform()) cells.push_back(rect);
  }
  if (cells.empty()) return;
  // Zero or negative columns count as one, which keeps the divisions below defined.
  const int cols = std::max(1, columns);
  const int count = static_cast<int>(cells.size());
  // Rounds up, so 5 cells in 2 columns take 3 rows.
  const int rows = (count + cols - 1) / cols;
  const glm::vec2 step = cellSize + spacing;
  for (int i = 0; i < count; ++i) {
    const int row = i / cols, col = i % cols;
    // The last row may be short: it is centred on its own.
    const int inRow = row == rows - 1 ? count - row * cols : cols;
    RectTransform* rect = cells[static_cast<size_t>(i)];
    rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
    // For those 5 cells and a step of 180, the first lands at (-90, 180) and the last, alone in
    // its row, at (0, -180).
    rect->anchoredPosition = {(static_cast<float>(col) - static_cast<float>(inRow - 1) / 2.f) * step.x,
                              (static_cast<float>(rows - 1) / 2.f - static_cast<float>(row)) * step.y};
  }
}

}  // namespace engine::ui
