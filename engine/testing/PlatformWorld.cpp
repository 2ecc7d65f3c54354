// Every World gets its own platform state: data and streaming folders inside the World,
// empty preferences, a fixed device and English, and no links launched.
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/testing/Setup.h"

namespace engine::testing {

void SetUpPlatform(World& world) {
  Paths::SetPersistentDataPath(world.dataDir());
  Paths::SetContentRoot(world.contentDir());
  Paths::SetStreamingAssetsPath(world.contentDir() / "streaming");
  Prefs::BindEmpty(world.dataDir());
  WriteBehind::Shared().SetInline(true);  // saves land as they are made; a test turns it off to try the thread
  Device::Reset();
  Device::SetDeviceId("test-device");
  Device::SetLanguage(SystemLanguage::English);
  Device::SetLaunchUrls(false);
}

void TearDownPlatform(World&) {
  // Unsaved test preferences are dropped, never written to the real data folder.
  Prefs::Reset();
  WriteBehind::Shared().WaitAll();  // nothing lands in the folders after they are removed
  WriteBehind::Shared().SetInline(false);
  Device::Reset();
  Paths::Reset();
}

}  // namespace engine::testing
