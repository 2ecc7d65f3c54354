#pragma once
#include <string>

#include "engine/base/Color.h"
#include "engine/reflect/Describe.h"

namespace engine {

/// A text label floating in the world at its object's position (counters over blocks, a gate's
/// "+3"), drawn facing the camera by the front end: data only.
class WorldText : public Component {
  KV_COMPONENT(WorldText)
 public:
  std::string text;
  Color color = Color::White();
  /// Height of a line in world units.
  float size = 0.3f;
};

}  // namespace engine
