#pragma once
#include <string>

#include "engine/reflect/Describe.h"
#include "engine/tween/Tween.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Kelvora::Currency::UI {

/// One currency's icon and count. Every change of the count gives the label a short shrink and
/// grow, on unscaled time so that a paused game still animates.
class CurrencyLabel : public engine::Component {
  KV_COMPONENT(CurrencyLabel)
 public:
  /// Index into the central manager's currencies; set before Setup.
  int currencyIndex = 0;
  /// Composite format of the count, the count being argument 0.
  std::string currencyFormat = "{0:F0}";
  /// Seconds of each half of the pulse.
  float animationDuration = 0.05f;

  /// Shows the currency's icon and its balance now; nothing when the index is out of range.
  void Setup();

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnCurrencyUpdated(int amount, int currencyIndex);

 private:
  bool InRange() const;
  void UpdateLabel(float amount);

  engine::Ref<engine::ui::Image> currencyIcon;
  engine::Ref<engine::ui::Text> currencyLabel;
  engine::Tween tween;
};

}  // namespace Kelvora::Currency::UI
