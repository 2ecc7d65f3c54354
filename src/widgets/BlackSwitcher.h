#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Utils {

/// Shows `black` or `white` by the services' answer, decided each time it is enabled.
class BlackSwitcher : public engine::Component {
  KV_COMPONENT(BlackSwitcher)
 public:
  engine::Ref<engine::GameObject> white;
  engine::Ref<engine::GameObject> black;

  void OnEnable() override;
};

}  // namespace Kelvora::Utils
