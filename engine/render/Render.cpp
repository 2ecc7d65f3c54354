#include "engine/render/Shape.h"
#include "engine/render/WorldText.h"

namespace engine {

KV_DESCRIBE(Shape, "engine.Shape", Component) {
  type.Field("kind", &Shape::kind);
  type.Field("color", &Shape::color);
  type.Field("size", &Shape::size);
}

KV_DESCRIBE(WorldText, "engine.WorldText", Component) {
  type.Field("text", &WorldText::text);
  type.Field("color", &WorldText::color);
  type.Field("size", &WorldText::size);
}

}  // namespace engine
