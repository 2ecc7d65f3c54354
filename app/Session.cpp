#include "app/Session.h"

#include <iostream>

#include "core/GameSettings.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/platform/Activity.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

namespace kelvora::app {

Session::Session(const SessionOptions& options) : options_(options) {
  const CommonOptions& c = options.common;
  const std::string content = ContentRoot(c);
  engine::Paths::SetContentRoot(content);
  if (!c.dataDir.empty()) engine::Paths::SetPersistentDataPath(c.dataDir);
  engine::Prefs::Close();  // reopen in the folder chosen above
  if (!c.deviceId.empty()) engine::Device::SetDeviceId(c.deviceId);
  engine::Device::SetLaunchUrls(options.launchUrls);
  if (!c.language.empty()) engine::Device::SetLanguage(engine::Device::ParseLanguage(c.language));
  if (!c.adsHost.empty()) Kelvora::Manager::GameSettings::adsEndpointHost = c.adsHost;
  if (!c.spreadHost.empty()) Kelvora::Manager::GameSettings::spreadEndpointHost = c.spreadHost;
  engine::Random::Seed(c.seed);
  engine::Time::Reset();

  runtime_ = std::make_unique<engine::Runtime>();
  if (options.activityObject) engine::ActivityBridge::SetCurrent(options.activityObject);
  else if (options.activity == "log") engine::ActivityBridge::SetCurrent(std::make_shared<engine::LoggingActivity>());
  engine::ActivityBridge::Attach(*runtime_);

  engine::Assets::SetRoot(content);
  if (!engine::InstallBuildList(runtime_->scenes())) return;
  int first = options.scene.empty() ? 0 : runtime_->scenes().IndexOf(options.scene);
  if (first < 0) {
    engine::Log::Error("scene \"" + options.scene + "\" is not in the build list");
    return;
  }
  runtime_->LoadFirstScene(first);
  started_ = true;
}

Session::~Session() { Shutdown(); }

void Session::Step() { Step(options_.frameStep); }

void Session::Step(float realDelta) { runtime_->Step(realDelta); }

void Session::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  runtime_->Shutdown();
  runtime_.reset();
  engine::ActivityBridge::SetCurrent(nullptr);
  try {
    engine::Prefs::Close();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("preferences could not be saved: ") + e.what());
  }
}

}  // namespace kelvora::app
