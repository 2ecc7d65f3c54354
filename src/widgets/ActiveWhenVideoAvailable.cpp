/*
 * Sets an object active by the ads manager's answer for one slot; having no ads manager counts as
 * not ready, and without a target nothing is asked.
 */
#include "widgets/ActiveWhenVideoAvailable.h"

#include "core/KelvoManager.h"
#include "services/AdsManager.h"

namespace Kelvora::UI {

KV_DESCRIBE(ActiveWhenVideoAvailable, "Kelvora.UI.ActiveWhenVideoAvailable", engine::Component) {
  type.Field("target", &ActiveWhenVideoAvailable::target);
  type.Field("index", &ActiveWhenVideoAvailable::index);
}

void ActiveWhenVideoAvailable::OnEnable() {
  auto* go = target.get();
  if (!go) return;
  auto* ads = Manager::KelvoManager::adsManager();
  go->SetActive(ads && ads->IsRewardedVideoAdReady(index));
}

}  // namespace Kelvora::UI
