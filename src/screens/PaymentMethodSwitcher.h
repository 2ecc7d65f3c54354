#pragma once
#include "core/GameSettings.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

/// Shows the part of a screen that matches how an action is paid for: a video or game currency.
class PaymentMethodSwitcher : public engine::Component {
  KV_COMPONENT(PaymentMethodSwitcher)
 public:
  engine::Ref<engine::GameObject> unlockWithRewardedVideoRoot;
  engine::Ref<engine::GameObject> unlockWithGameCurrencyRoot;

  /// An unknown method shows neither part.
  void Setup(const Manager::PaymentConfig& paymentConfig);
};

}  // namespace Kelvora::UI
