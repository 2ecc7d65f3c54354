#pragma once
#include <optional>
#include <string>

#include "localization/LocalizedObject.h"

namespace Kelvora::UI {

/// A full-screen overlay with one localized label, on its English or its Chinese child by
/// language. Made and removed by the central manager (ShowMaskScreen, HideMaskScreen).
class MaskController : public Localization::LocalizedObject {
  KV_COMPONENT(MaskController)
 public:
  /// Puts the localized text of `localizedKey` on the label of the language; none: nothing.
  void ShowMask(const std::optional<std::string>& localizedKey);
};

}  // namespace Kelvora::UI
