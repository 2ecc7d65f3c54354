#include "shop/NotableMark.h"

#include "core/KelvoManager.h"
#include "shop/CellGrid.h"
#include "shop/ShopManager.h"

namespace Kelvora::Shop::UI {

KV_DESCRIBE(NotableMark, "Kelvora.Shop.UI.NotableMark", engine::Component) {}

void NotableMark::OnCreate() { mark = GetComponent<engine::ui::Image>(); }

void NotableMark::OnEnable() {
  ShopManager* shop = Manager::KelvoManager::shopManager();
  if (auto* image = mark.get()) image->SetEnabled(shop && shop->notable());
}

KV_DESCRIBE(CellGrid, "Kelvora.Shop.UI.CellGrid", engine::Component) {
  type.Field("cellWidth", &CellGrid::cellWidth);
  type.Field("cellHeight", &CellGrid::cellHeight);
  type.Field("spacing", &CellGrid::spacing);
  type.Field("columns", &CellGrid::columns);
}

void CellGrid::OnLateUpdate() { Arrange(); }

void CellGrid::Arrange() {
  std::vector<engine::RectTransform*> cells;
  for (engine::Transform* child : transform()->children())
    if (child->gameObject()->activeSelf())
      if (auto* rect = child->gameObject()->rectTransform()) cells.push_back(rect);
  const size_t perRow = static_cast<size_t>(columns > 0 ? columns : 1);
  const float parentTop = gameObject()->rectTransform() ? gameObject()->rectTransform()->sizeDelta().y / 2 : 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const size_t row = i / perRow;
    const size_t inRow = std::min(perRow, cells.size() - row * perRow);
    const float rowWidth = static_cast<float>(inRow) * cellWidth + static_cast<float>(inRow - 1) * spacing;
    const float x = -rowWidth / 2 + cellWidth / 2 + static_cast<float>(i % perRow) * (cellWidth + spacing);
    const float y = parentTop - cellHeight / 2 - static_cast<float>(row) * (cellHeight + spacing);
    cells[i]->anchorMin = cells[i]->anchorMax = glm::vec2(0.5f);
    cells[i]->anchoredPosition = {x, y};
  }
}

}  // namespace Kelvora::Shop::UI
