#pragma once
#include <glm/glm.hpp>

#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Places the active rect children of its object in rows of `columns` cells, left to right and
/// top to bottom, centred in its rect; children on their way out (destroy requested) take no
/// cell. It lays out before every render, so buttons made at run time fall into place at once.
class GridLayout : public Component {
  KV_COMPONENT(GridLayout)
 public:
  glm::vec2 cellSize{160.f, 160.f};
  glm::vec2 spacing{20.f, 20.f};
  int columns = 1;

  /// Positions the children now.
  void Arrange();
  void OnLateUpdate() override { Arrange(); }
};

}  // namespace engine::ui
