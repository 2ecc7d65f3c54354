#pragma once
#include "widgets/NotableMarker.h"

namespace Kelvora::UI {

/// Marks a currency while its balance is above zero.
class NotableMarkerCurrency : public NotableMarker {
  KV_COMPONENT(NotableMarkerCurrency)
 public:
  int currencyIndex = 0;

  bool notable() const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCurrencyUpdated(int amount, int currencyIndex);
};

}  // namespace Kelvora::UI
