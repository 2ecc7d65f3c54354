#include "app/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace kelvora::app::render {

Camera Camera::Game(float width, float height) {
  Camera c;
  c.width = width;
  c.height = height;
  // Steep enough that the rows of gates, blocks and castles stand apart, framed from the cannon
  // at the bottom to the castles' counters under the top bar.
  c.position = {0.f, 4.75f, -4.25f};
  c.target = {0.f, 0.f, 5.f};
  // The rail (x within about +-1.6 with the cannon's width) must fit at the cannon's depth.
  const float aspect = height > 0 ? width / height : 1.f;
  const float depthAtCannon = glm::length(c.position);
  const float needHalfWidth = 1.75f;
  const float fovForWidth = 2.f * std::atan(needHalfWidth / (depthAtCannon * aspect));
  c.fovY = std::clamp(glm::degrees(fovForWidth), 50.f, 80.f);
  return c;
}

glm::vec3 Camera::forward() const { return glm::normalize(target - position); }

glm::vec3 Camera::right() const { return glm::normalize(glm::cross(worldUp, forward())); }

glm::vec3 Camera::up() const { return glm::cross(forward(), right()); }

float Camera::focalPixels() const { return (height * 0.5f) / std::tan(glm::radians(fovY) * 0.5f); }

glm::vec3 Camera::ToView(const glm::vec3& world) const {
  const glm::vec3 d = world - position;
  return {glm::dot(d, right()), glm::dot(d, up()), glm::dot(d, forward())};
}

glm::vec2 Camera::ViewToScreen(const glm::vec3& v) const {
  const float f = focalPixels();
  return {width * 0.5f + f * v.x / v.z, height * 0.5f - f * v.y / v.z};
}

std::optional<Projected> Camera::Project(const glm::vec3& world) const {
  const glm::vec3 v = ToView(world);
  if (v.z < nearPlane) return std::nullopt;
  return Projected{ViewToScreen(v), v.z};
}

}  // namespace kelvora::app::render
