/*
 * Registers the label's fields under the type name "engine.UI.Text", so that they can be read and
 * set by name.
 */
#include "engine/ui/Text.h"

namespace engine::ui {

KV_DESCRIBE(Text, "engine.UI.Text", Component) {
  type.Field("text", &Text::text);
  type.Field("font", &Text::font);
  type.Field("fontSize", &Text::fontSize);
  type.Field("color", &Text::color);
  type.Field("alignment", &Text::alignment);
  type.Field("richText", &Text::richText);
  type.Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace engine::ui
