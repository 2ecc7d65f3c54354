/*
 * Describes Screens to the engine as a component, with ScreenDismissed as an operation.
 */
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
KV_DESCRIBE(Screens, "test.RewardScreens", engine::Component) { type.Op("ScreenDismissed", &Screens::ScreenDismissed); }
}  // namespace rewards_test
