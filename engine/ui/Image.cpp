/*
 * Binds the fields of both picture components to the names they are described by.
 */
#include "engine/ui/Image.h"

namespace engine::ui {

KV_DESCRIBE(Image, "engine.UI.Image", Component) {
  type.Field("sprite", &Image::sprite);
  type.Field("color", &Image::color);
  // ImageType and FillMethod each have a name list in Image.h that follows the order of the
  // enumerators, so extend both together.
  type.Field("type", &Image::type);
  type.Field("fillMethod", &Image::fillMethod);
  type.Field("fillOrigin", &Image::fillOrigin);
  type.Field("fillAmount", &Image::fillAmount);
  type.Field("preserveAspect", &Image::preserveAspect);
  type.Field("raycastTarget", &Image::raycastTarget);
}

KV_DESCRIBE(RawImage, "engine.UI.RawImage", Component) {
  type.Field("texture", &RawImage::texture);
  type.Field("color", &RawImage::color);
  type.Field("raycastTarget", &RawImage::raycastTarget);
}

}  // namespace engine::ui
