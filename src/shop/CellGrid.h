#pragma once
#include "engine/reflect/Describe.h"

namespace Kelvora::Shop::UI {

/// Lays the active children of its rect out in rows of `columns` cells from the top, each row
/// centred: the shop's generated tabs, cells and attribute lines.
class CellGrid : public engine::Component {
  KV_COMPONENT(CellGrid)
 public:
  float cellWidth = 100;
  float cellHeight = 100;
  float spacing = 10;
  int columns = 1;

  void OnLateUpdate() override;
  void Arrange();
};

}  // namespace Kelvora::Shop::UI
