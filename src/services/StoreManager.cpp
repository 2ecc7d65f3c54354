/*
 * Opens the game's market page for a review, choosing the address by whether the market app is
 * installed.
 */
#include "services/StoreManager.h"

#include "core/KelvoManager.h"
#include "core/KelvoUtils.h"
#include "engine/platform/Device.h"
#include "network/SpreadConfig.h"

namespace Kelvora::Bridge {

KV_DESCRIBE(StoreManager, "Kelvora.Bridge.StoreManager", engine::Component) { type.Op("WriteReview", &StoreManager::WriteReview); }

void StoreManager::WriteReview() {
  auto* activity = Utils::KelvoUtils::GetActivityObject();
  auto* manager = Manager::KelvoManager::instance();
  const Spread::MarketInfo* market = manager ? manager->marketInfo() : nullptr;
  // Both are needed: the activity answers the installed test, and the market record holds the
  // package name and the two addresses.
  if (!activity || !market) return;
  const bool installed = activity->CallBool("isPackageInstalled", {market->marketPackage});
  engine::Device::OpenURL(installed ? market->marketUrl : market->marketWebUrl);
}

}  // namespace Kelvora::Bridge
