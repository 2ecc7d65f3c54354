#pragma once
#include <glm/glm.hpp>

#include "engine/base/Color.h"
#include "engine/reflect/Describe.h"

namespace engine {

enum class ShapeKind { Box, Sphere, Cylinder };
template <>
struct EnumNames<ShapeKind> {
  static constexpr const char* const list[] = {"Box", "Sphere", "Cylinder", nullptr};
  static constexpr const char* const* names = list;
};

/// A solid the front end draws at its object's world position and scale: data only. `size` is
/// the full extent in local units (a sphere uses x as its diameter, a cylinder x as its diameter
/// and y as its height, standing upright).
class Shape : public Component {
  KV_COMPONENT(Shape)
 public:
  ShapeKind kind = ShapeKind::Box;
  Color color = Color::White();
  glm::vec3 size{1.f};
};

}  // namespace engine
