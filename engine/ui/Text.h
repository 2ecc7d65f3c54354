#pragma once
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/content/Font.h"
#include "engine/reflect/Describe.h"

namespace engine::ui {

/// Where text sits in its rect.
enum class TextAnchor : int32_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// A text label drawn in its rect (no font: the front end's default).
class Text : public Component {
  KV_COMPONENT(Text)
 public:
  std::string text;
  std::shared_ptr<Font> font;
  /// Line height in canvas units.
  int fontSize = 14;
  Color color = Color{0.196f, 0.196f, 0.196f, 1.f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Honour <b>, <i>, <color=...> and <size=...> tags.
  bool richText = true;
  bool raycastTarget = true;
};

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr const char* const list[] = {"UpperLeft", "UpperCenter", "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft", "LowerCenter", "LowerRight", nullptr};
  static constexpr const char* const* names = list;
};
}  // namespace engine
