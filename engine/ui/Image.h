#pragma once
#include <memory>

#include "engine/base/Color.h"
#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"

namespace engine::ui {

enum class ImageType : int32_t { Simple, Filled };
enum class FillMethod : int32_t { Horizontal, Vertical, Radial360 };

/// A sprite drawn over its rect, tinted by `color` (no sprite: a plain rectangle of the colour).
/// When Filled, only `fillAmount` (0 to 1) of it is drawn: from the left (fillOrigin 0) or right
/// (1) for Horizontal, bottom (0) or top (1) for Vertical, clockwise from the top for Radial360.
class Image : public Component {
  KV_COMPONENT(Image)
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool preserveAspect = false;
  /// Catches the pointer (and so hides what lies below it from clicks).
  bool raycastTarget = true;
};

/// A whole texture drawn over its rect (downloaded pictures, render targets).
class RawImage : public Component {
  KV_COMPONENT(RawImage)
 public:
  std::shared_ptr<Texture> texture;
  Color color = Color::White();
  bool raycastTarget = true;
};

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::ImageType> {
  static constexpr const char* const list[] = {"Simple", "Filled", nullptr};
  static constexpr const char* const* names = list;
};
template <>
struct EnumNames<ui::FillMethod> {
  static constexpr const char* const list[] = {"Horizontal", "Vertical", "Radial360", nullptr};
  static constexpr const char* const* names = list;
};
}  // namespace engine
