#include "app/watch/LiveReload.h"

#include <iostream>

#include "core/GameSettings.h"
#include "core/KelvoManager.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Check.h"
#include "engine/scene/Runtime.h"

namespace kelvora::app::watch {

LiveReload::LiveReload(engine::Runtime& runtime, std::filesystem::path contentRoot)
    : runtime_(runtime), root_(std::move(contentRoot)), watcher_(root_) {}

LiveReload::Outcome LiveReload::Poll() {
  const auto now = std::chrono::steady_clock::now();
  if (watcher_.Drain()) {
    dirty_ = true;
    lastChange_ = now;
  }
  if (!dirty_ || now - lastChange_ < settle) return Outcome::None;
  dirty_ = false;
  const Outcome outcome = Reload();
  if (onOutcome) onOutcome(outcome, problems_);
  return outcome;
}

LiveReload::Outcome LiveReload::Reload() {
  using Kelvora::Manager::GameSettings;
  using Kelvora::Manager::KelvoManager;
  // Checked first, so that a half-written or broken file never replaces a working scene.
  engine::Assets::ClearCache();
  const auto found = engine::CheckContent(root_);
  if (!found.empty()) {
    problems_.clear();
    for (const auto& p : found) problems_.push_back(p.ToString());
    return Outcome::Broken;
  }
  problems_.clear();
  engine::Assets::ClearCache();
  // The level templates are held by the settings, which the manager read at start: take the
  // categories from the new file. The rest of the settings stays: the shop, the currencies and
  // the screens point into it, so their changes wait for the next start.
  if (KelvoManager* manager = KelvoManager::instance(); manager && manager->gameSettings) {
    if (auto settings = engine::Assets::LoadRecord<GameSettings>("settings/GameSettings.json"))
      manager->gameSettings->gameCategory = settings->gameCategory;
  }
  auto& scenes = runtime_.scenes();
  if (scenes.activeSceneIndex() >= 0) scenes.LoadScene(scenes.activeSceneIndex());
  ++reloads_;
  return Outcome::Reloaded;
}

std::unique_ptr<LiveReload> StartWatch(engine::Runtime& runtime, const std::string& contentRoot, const char* command) {
  auto reload = std::make_unique<LiveReload>(runtime, contentRoot);
  if (!reload->ok()) {
    std::cerr << "kelvora " << command << ": --watch: " << reload->error() << "\n";
    return nullptr;
  }
  reload->onOutcome = PrintOutcome;
  return reload;
}

void PrintOutcome(LiveReload::Outcome outcome, const std::vector<std::string>& problems) {
  if (outcome == LiveReload::Outcome::Reloaded) {
    std::cerr << "content reloaded" << std::endl;
    return;
  }
  if (outcome != LiveReload::Outcome::Broken) return;
  std::cerr << "content does not load; the running scene stays until it is mended (" << problems.size()
            << " problem(s)):\n";
  for (const auto& line : problems) std::cerr << line << "\n";
  std::cerr.flush();
}

}  // namespace kelvora::app::watch
