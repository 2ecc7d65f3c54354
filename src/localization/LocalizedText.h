#pragma once
#include <string>

#include "engine/reflect/Describe.h"

namespace Kelvora::Localization {

/// Fills the text label on its object with the localized value of `key`, once the localization
/// manager is ready. The label's font is left as it is.
class LocalizedText : public engine::Component {
  KV_COMPONENT(LocalizedText)
 public:
  std::string key;

  void OnStart() override;

 private:
  engine::Coroutine Localize();
};

}  // namespace Kelvora::Localization
