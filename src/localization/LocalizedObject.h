#pragma once
#include "engine/reflect/Describe.h"

namespace Kelvora::Localization {

/// Shows one of two child objects by language when it first runs: `cnObject` for Chinese,
/// `enObject` for every other language.
class LocalizedObject : public engine::Component {
  KV_COMPONENT(LocalizedObject)
 public:
  engine::Ref<engine::GameObject> enObject;
  engine::Ref<engine::GameObject> cnObject;

  void OnStart() override;
};

}  // namespace Kelvora::Localization
