/*
 * Shows a currency's icon and balance and follows the CurrencyUpdated event while enabled. Setup
 * reads the balance straight from the manager, whereas the event handler shows the amount the
 * event carries. Both write through UpdateLabel. The tween member holds whichever half of the
 * pulse is running, and the handler uses it to decide between starting a pulse and writing the
 * text directly.
 */
#include "widgets/CurrencyLabel.h"

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kelvora::Currency::UI {

using Manager::GameEvent;
using Manager::KelvoManager;

KV_DESCRIBE(CurrencyLabel, "Kelvora.Currency.UI.CurrencyLabel", engine::Component) {
  type.Field("currencyIndex", &CurrencyLabel::currencyIndex);
  type.Field("currencyFormat", &CurrencyLabel::currencyFormat);
  type.Field("animationDuration", &CurrencyLabel::animationDuration);
  type.Op("Setup", &CurrencyLabel::Setup);
}

void CurrencyLabel::OnCreate() {
  currencyIcon = GetComponentInChildren<engine::ui::Image>();
  currencyLabel = GetComponentInChildren<engine::ui::Text>();
}

// A negative index is as far out of range as one past the end.
bool CurrencyLabel::InRange() const {
  // The manager is used without a null check, so callers must test IsInstanceExists first, as
  // OnStart and Setup do.
  const auto* manager = KelvoManager::instance();
  return currencyIndex >= 0 && static_cast<size_t>(currencyIndex) < manager->currencies().size();
}

void CurrencyLabel::OnStart() {
  if (KelvoManager::IsInstanceExists() && !InRange()) gameObject()->SetActive(false);
}

void CurrencyLabel::OnEnable() {
  // Changes made while the label was disabled were not received, so the balance is read afresh on
  // every enable.
  Setup();
  GameEvent::CurrencyUpdated.Add(this, &CurrencyLabel::OnCurrencyUpdated);
}

void CurrencyLabel::OnDisable() { GameEvent::CurrencyUpdated.Remove(this, &CurrencyLabel::OnCurrencyUpdated); }

void CurrencyLabel::Setup() {
  if (!KelvoManager::IsInstanceExists() || !InRange()) return;
  const auto* manager = KelvoManager::instance();
  if (auto* icon = currencyIcon.get()) icon->sprite = manager->currencies()[static_cast<size_t>(currencyIndex)].icon;
  UpdateLabel(static_cast<float>(manager->GetCurrency(currencyIndex)));
}

void CurrencyLabel::UpdateLabel(float amount) {
  auto* label = currencyLabel.get();
  if (!label) return;
  // The text is assigned only after formatting succeeds, so a bad currencyFormat leaves the old
  // text in place and the exception does not reach the event's sender.
  try {
    label->text = engine::Format(currencyFormat, amount);
  } catch (const engine::FormatError& e) {
    engine::Log::Error("CurrencyLabel \"" + gameObject()->name() + "\": currencyFormat \"" + currencyFormat +
                       "\" cannot show the count: " + e.what());
  }
}

void CurrencyLabel::OnCurrencyUpdated(int amount, int index) {
  if (index != currencyIndex) return;
  // While a pulse runs the count shows at once; the pulse's midpoint then writes the amount that
  // started it.
  if (tween.IsPlaying()) {
    UpdateLabel(static_cast<float>(amount));
    return;
  }
  auto* label = currencyLabel.get();
  if (!label) return;
  engine::Ref<CurrencyLabel> self = this;
  engine::Ref<engine::Transform> target = label->transform();
  // The label shrinks to half size, changes its text there, and grows back. With the default 0.05
  // s per half, the new count appears after 0.05 s and the pulse ends after 0.1 s.
  tween = engine::tweens::Scale(label->transform(), 0.5f, animationDuration)
              .SetUnscaled()
              .OnComplete([self, target, amount] {
                if (!self || !target) return;
                self->UpdateLabel(static_cast<float>(amount));
                // Stored in the same handle, so a change that arrives while the label grows still
                // counts as during the pulse and does not start a second one.
                self->tween = engine::tweens::Scale(target.get(), 1.f, self->animationDuration)
                                  .SetUnscaled()
                                  .OnComplete([self] {
                                    if (self) self->tween = engine::Tween();
                                  });
              });
}

}  // namespace Kelvora::Currency::UI
