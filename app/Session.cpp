/*
 * Starts one run of the game, steps it and ends it. The constructor applies the process-wide
 * settings first, then creates the runtime, attaches the activity and loads a scene. A failed
 * start logs or returns early with started_ still false, so callers check that before stepping. A
 * chosen level or a later scene goes through StartThrough, which boots scene 0 and leaves a
 * one-time Render stage behind to change scenes.
 */
#include "app/Session.h"

#include <iostream>

#include "core/GameSettings.h"
#include "core/KelvoManager.h"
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
  engine::Paths::SetGameId(GameIdOf(content));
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
  // The object wins over the text option. With no object and any text but "log", the current
  // activity is left as it is.
  if (options.activityObject) engine::ActivityBridge::SetCurrent(options.activityObject);
  else if (options.activity == "log") engine::ActivityBridge::SetCurrent(std::make_shared<engine::LoggingActivity>());
  engine::ActivityBridge::Attach(*runtime_);

  engine::Assets::SetRoot(content);
  // runtime_ already exists here, so Shutdown can still run after this failed start.
  if (!engine::InstallBuildList(runtime_->scenes())) return;
  std::string target = options.scene;
  if (target.empty() && !options.level) {
    // A plain launch opens the build's launch scene (the loading screen), which leads on by itself.
    const std::string launch = engine::ReadLaunchScene();
    const int index = launch.empty() ? 0 : runtime_->scenes().IndexOf(launch);
    if (index < 0) {
      engine::Log::Error("the launch scene \"" + launch + "\" of build.json is not in its scene list");
      return;
    }
    runtime_->LoadFirstScene(index);
    started_ = true;
    return;
  }
  const int first = target.empty() ? 0 : runtime_->scenes().IndexOf(target);
  if (first < 0) {
    engine::Log::Error("scene \"" + target + "\" is not in the build list");
    return;
  }
  // A level takes the longer way even when first is 0, because its scene is known only once the
  // manager has loaded. StartThrough then overwrites the index passed as target.
  if (first == 0 && !options.level) {
    runtime_->LoadFirstScene(0);
    started_ = true;
    return;
  }
  started_ = StartThrough(0, first);
}

bool Session::StartThrough(int first, int target) {
  using Kelvora::Manager::KelvoManager;
  runtime_->LoadFirstScene(first);
  KelvoManager* manager = KelvoManager::instance();
  const std::string firstName = runtime_->scenes().buildList()[static_cast<size_t>(first)].name;
  // Only a level needs the manager; a plain change of scene goes on without one.
  if (!manager && options_.level) {
    engine::Log::Error("a level cannot be started: the first scene \"" + firstName +
                       "\" has no central manager (Kelvora.Manager.KelvoManager)");
    return false;
  }
  if (options_.level) {
    const auto [category, level] = *options_.level;
    const auto* categories = manager->gameCategory();
    const auto scene = manager->gameScene();
    if (!categories || !scene) {
      engine::Log::Error("the central manager has no settings to find level " + std::to_string(category) + "-" + std::to_string(level) + " in");
      return false;
    }
    // Categories count from 1: with 3 of them, 3 passes and reads index 2, while 4 is refused.
    // Only the upper bound is tested, so both numbers must arrive as 1 or more.
    if (category > static_cast<int>(categories->size())) {
      engine::Log::Error("there is no category " + std::to_string(category) + ": the settings have " +
                         std::to_string(categories->size()));
      return false;
    }
    const auto& info = (*categories)[static_cast<size_t>(category - 1)];
    if (!info.unlimitLevel && level > static_cast<int>(info.levelObjects.size())) {
      engine::Log::Error("there is no level " + std::to_string(level) + " in category " + std::to_string(category) +
                         " (\"" + info.categoryName + "\"): it has " + std::to_string(info.levelObjects.size()));
      return false;
    }
    target = runtime_->scenes().IndexOf(*scene);
    if (target < 0) {
      engine::Log::Error("the game scene \"" + *scene + "\" is not in the build list");
      return false;
    }
  }
  // The manager asks for its main scene when it first runs (the first frame); the target
  // replaces that request before the frame ends. Without a manager the first scene simply
  // gives way after one frame.
  bootStage_ = runtime_->AddStage(engine::FrameStage::Render, [this, target] {
    // Removing itself first makes the stage run in one frame only. bootStage_ is set by then,
    // since the stage runs in a later Step.
    runtime_->RemoveStage(bootStage_);
    // The manager counts from 0, so level 2-3 is passed on as category 1 and level 2.
    if (KelvoManager* m = KelvoManager::instance(); m && options_.level) {
      m->OnCategorySelected(options_.level->first - 1);
      m->OnLevelSelected(options_.level->second - 1);
    }
    runtime_->scenes().LoadScene(target);
  });
  return true;
}

Session::~Session() { Shutdown(); }

void Session::Step() { Step(options_.frameStep); }

void Session::Step(float realDelta) { runtime_->Step(realDelta); }

void Session::Shutdown() {
  if (shutDown_) return;
  // Set before the work, so a nested or second call returns at once. runtime_ is null afterwards,
  // so neither Step nor runtime() may be used again.
  shutDown_ = true;
  runtime_->Shutdown();
  runtime_.reset();
  engine::ActivityBridge::SetCurrent(nullptr);
  // The destructor runs this too, and an exception leaving a destructor would end the process.
  try {
    engine::Prefs::Close();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("preferences could not be saved: ") + e.what());
  }
}

}  // namespace kelvora::app
