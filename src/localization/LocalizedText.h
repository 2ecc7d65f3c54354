#pragma once
#include <string>

#include "engine/reflect/Describe.h"

namespace Kelvora::Localization {

/// Fills the text label on its object with the localized value of `key`, once the localization
/// manager is ready, and again whenever the language changes. The label's font is left as it is.
class LocalizedText : public engine::Component {
  KV_COMPONENT(LocalizedText)
 public:
  std::string key;

  void OnStart() override;
  void OnEnable() override;

 private:
  engine::Coroutine Localize();
  void Relocalize();
};

}  // namespace Kelvora::Localization
