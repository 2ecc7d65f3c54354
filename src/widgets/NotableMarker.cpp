/*
 * Switches a marker object by the virtual notable(), which each variant answers from the central
 * manager's data. The base checks on enable only; the variants also subscribe to a game event and
 * check again when it fires. Handlers use the event as a signal and read the state anew, so that
 * state must be up to date before the event is raised.
 */
#include "widgets/NotableMarker.h"

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "persistence/GameSave.h"
#include "persistence/GameSaveManager.h"
#include "widgets/NotableMarkerCurrency.h"
#include "widgets/NotableMarkerDailyReward.h"

namespace Kelvora::UI {

using Manager::GameEvent;
using Manager::KelvoManager;

KV_DESCRIBE(NotableMarker, "Kelvora.UI.NotableMarker", engine::Component) {
  type.Field("marker", &NotableMarker::marker);
  type.Op("UpdateMarker", &NotableMarker::UpdateMarker);
}

KV_DESCRIBE(NotableMarkerCurrency, "Kelvora.UI.NotableMarkerCurrency", NotableMarker) {
  type.Field("currencyIndex", &NotableMarkerCurrency::currencyIndex);
}

KV_DESCRIBE(NotableMarkerDailyReward, "Kelvora.UI.NotableMarkerDailyReward", NotableMarker) {}

void NotableMarker::OnEnable() { UpdateMarker(); }

void NotableMarker::UpdateMarker() {
  if (auto* go = marker.get()) go->SetActive(notable());
}

bool NotableMarkerCurrency::notable() const {
  return KelvoManager::IsInstanceExists() && KelvoManager::instance()->GetCurrency(currencyIndex) > 0;
}

void NotableMarkerCurrency::OnEnable() {
  // This override replaces the base OnEnable, so it has to refresh the marker itself; that also
  // catches changes missed while disabled.
  UpdateMarker();
  GameEvent::CurrencyUpdated.Add(this, &NotableMarkerCurrency::OnCurrencyUpdated);
}

void NotableMarkerCurrency::OnDisable() {
  GameEvent::CurrencyUpdated.Remove(this, &NotableMarkerCurrency::OnCurrencyUpdated);
}

void NotableMarkerCurrency::OnCurrencyUpdated(int /*amount*/, int index) {
  // The event covers every currency, so other indices are skipped.
  if (index == currencyIndex) UpdateMarker();
}

bool NotableMarkerDailyReward::notable() const {
  if (!KelvoManager::IsInstanceExists()) return false;
  auto* saves = KelvoManager::gameSaveManager();
  // Without a save it is unknown whether the reward was claimed, and the marker stays off.
  if (!saves || !saves->gameSave) return false;
  return !saves->gameSave->playerLog().hasClaimed();
}

void NotableMarkerDailyReward::OnEnable() {
  UpdateMarker();
  GameEvent::DailyRewardClaimed.Add(this, &NotableMarkerDailyReward::OnDailyRewardClaimed);
}

void NotableMarkerDailyReward::OnDisable() {
  GameEvent::DailyRewardClaimed.Remove(this, &NotableMarkerDailyReward::OnDailyRewardClaimed);
}

void NotableMarkerDailyReward::OnDailyRewardClaimed(int /*index*/) { UpdateMarker(); }

}  // namespace Kelvora::UI
