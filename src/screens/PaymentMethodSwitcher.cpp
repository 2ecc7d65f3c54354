/*
 * Setup compares the configured payment method with the two it knows and switches each bound
 * object on or off to match.
 */
#include "screens/PaymentMethodSwitcher.h"

namespace Kelvora::UI {

KV_DESCRIBE(PaymentMethodSwitcher, "Kelvora.UI.PaymentMethodSwitcher", engine::Component) {
  type.Field("unlockWithRewardedVideoRoot", &PaymentMethodSwitcher::unlockWithRewardedVideoRoot);
  type.Field("unlockWithGameCurrencyRoot", &PaymentMethodSwitcher::unlockWithGameCurrencyRoot);
}

void PaymentMethodSwitcher::Setup(const Manager::PaymentConfig& paymentConfig) {
  const auto method = paymentConfig.paymentMethod;
  // Both objects are set on every call, so a later Setup with another method also hides what an
  // earlier one showed.
  if (auto* go = unlockWithRewardedVideoRoot.get()) go->SetActive(method == Manager::PaymentMethod::REWARDED_VIDEO);
  if (auto* go = unlockWithGameCurrencyRoot.get()) go->SetActive(method == Manager::PaymentMethod::GAME_CURRENCY);
}

}  // namespace Kelvora::UI
