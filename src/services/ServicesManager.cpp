/*
 * Registers the two leaderboard ID lists by name, so that values set in the editor reach them.
 */
#include "services/ServicesManager.h"

namespace Kelvora::Bridge {

KV_DESCRIBE(ServicesManager, "Kelvora.Bridge.ServicesManager", engine::Component) {
  type.Field("iOSLeaderboardID", &ServicesManager::iOSLeaderboardID);
  type.Field("androidLeaderboardID", &ServicesManager::androidLeaderboardID);
}

}  // namespace Kelvora::Bridge
