/*
 * Runs a promotion panel that shows the cover within itself instead of opening the manager's
 * separate view. Enabling subscribes to app changes, closes the cover and starts the bounce;
 * disabling ends the subscription and the bounce. A tap on the icon opens the cover, and a tap on
 * the cover passes to SpreadManager::DoSpread and closes it.
 */
#include "network/SpreadController.h"

#include "core/KelvoManager.h"
#include "network/SpreadButton.h"
#include "network/SpreadIconButton.h"
#include "network/SpreadManager.h"

namespace Kelvora::Spread {

KV_DESCRIBE(SpreadController, "Kelvora.Spread.SpreadController", engine::Component) {
  type.Field("spreadIconRoot", &SpreadController::spreadIconRoot);
  type.Field("spreadIcon", &SpreadController::spreadIcon);
  type.Field("coverRoot", &SpreadController::coverRoot);
  type.Field("spreadCover", &SpreadController::spreadCover);
  type.Op("DoView", &SpreadController::DoView);
  type.Op("DoSpread", &SpreadController::DoSpread);
  type.Op("UpdateSpreadAppIcon", &SpreadController::UpdateSpreadAppIcon);
}

void SpreadController::OnEnable() {
  SpreadManager::SpreadAppUpdated.Add(this, &SpreadController::OnSpreadAppUpdated);
  ShowCover(false);
  // Back to the origin before the bounce starts, as an earlier one may have been stopped partway
  // up.
  if (spreadIconRoot) spreadIconRoot->anchoredPosition = {0, 0};
  tween = StartIconBounce(spreadIconRoot.get());
}

void SpreadController::OnDisable() {
  // The event is static and outlives the panel, so the entry has to be taken out here.
  SpreadManager::SpreadAppUpdated.Remove(this, &SpreadController::OnSpreadAppUpdated);
  if (tween.IsPlaying()) tween.Kill();
}

void SpreadController::UpdateSpreadAppIcon() {
  ShowSpreadAppIcon(spreadIcon.get());
  if (spreadIconRoot) spreadIconRoot->anchoredPosition = {0, 0};
}

void SpreadController::DoView() {
  PlayTapSound();
  ViewSpread();
}

void SpreadController::ViewSpread() {
  if (auto* spread = Manager::KelvoManager::spreadManager()) {
    // Fetched at each opening, so the cover follows an app change made since; it is null while the
    // picture is not cached.
    if (spreadCover) spreadCover->sprite = spread->GetAppCover();
    SpreadManager::ReportSpread("view", spread->GetAppName());
  }
  ShowCover(true);
}

void SpreadController::DoSpread() {
  PlayTapSound();
  if (auto* spread = Manager::KelvoManager::spreadManager()) {
    spread->DoSpread();
    // The manager has reported the tap already; this panel reports it once more on its own.
    SpreadManager::ReportSpread("spread", spread->GetAppName());
  }
  ShowCover(false);
}

void SpreadController::ShowCover(bool shown) {
  if (coverRoot) coverRoot->SetActive(shown);
}

}  // namespace Kelvora::Spread
