#pragma once
#include <optional>

#include <glm/glm.hpp>

namespace kelvora::app::render {

/// A point of the world as the camera sees it: SDL pixels (origin top-left, y down) and the
/// distance along the view direction.
struct Projected {
  glm::vec2 screen{0.f};
  float depth = 0;
};

/// A perspective camera for a left-handed world (x right, y up, z away from the player), so that
/// a sideways drag to the right moves the cannon to the right on the screen.
struct Camera {
  glm::vec3 position{0.f, 5.f, -4.f};
  glm::vec3 target{0.f, 0.f, 6.f};
  glm::vec3 worldUp{0.f, 1.f, 0.f};
  float fovY = 50.f;  // degrees, vertical
  float nearPlane = 0.1f;
  float width = 540, height = 960;  // pixels

  /// The fixed game camera: behind and above the cannon, looking down the lanes. The vertical
  /// field of view widens on narrow screens so that the rail always fits across.
  static Camera Game(float width, float height);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  /// Pixels per world unit at depth 1.
  float focalPixels() const;
  /// Camera space: x right, y up, z = depth.
  glm::vec3 ToView(const glm::vec3& world) const;
  /// A camera-space point (depth > 0) to SDL pixels.
  glm::vec2 ViewToScreen(const glm::vec3& view) const;
  /// None when the point is not in front of the near plane.
  std::optional<Projected> Project(const glm::vec3& world) const;
};

}  // namespace kelvora::app::render
