#include "app/LevelCheck.h"

#include <cstdio>
#include <utility>

#include "app/ScratchFolder.h"
#include "app/Session.h"
#include "app/frontend/AutoPlayer.h"
#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/base/Log.h"
#include "engine/content/Template.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerRoute.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/crowd/Caslte.h"

namespace kelvora::app {
namespace {

constexpr float kStep = 1.f / 60.f;

SessionOptions OptionsFor(const std::filesystem::path& root, const CommonOptions& common, const std::string& dataDir,
                          int category, int level) {
  SessionOptions options;
  options.common = common;
  options.common.content = root.string();
  options.common.dataDir = dataDir;
  options.level = std::make_pair(category, level);
  options.frameStep = kStep;
  return options;
}

bool EveryCastleFallen() {
  const auto castles = engine::GameObject::FindObjectsOfType<Caslte>();
  if (castles.empty()) return false;
  for (const Caslte* c : castles)
    if (!c->completed) return false;
  return true;
}

LevelPlay Play(const std::filesystem::path& root, const CommonOptions& common, int category, int level, bool automatic,
               float limit) {
  LevelPlay play;
  // Every play starts from an empty save: no tutorial shown, nothing bought.
  ScratchFolder data("kelvora-level-check");
  if (data.path().empty()) return play;
  engine::Device::SetScreenSize(540, 960);
  Session session(OptionsFor(root, common, data.path().string(), category, level));
  if (!session.started()) return play;
  engine::ui::PointerRoute::Attach(session.runtime());
  frontend::AutoPlayer player;
  const void* level0 = nullptr;  // the cannon of the level being played
  const int frames = static_cast<int>(limit / kStep);
  for (int frame = 0; frame < frames; ++frame) {
    if (automatic) player.BeforeFrame(kStep);
    session.Step();
    CannonController* cannon = CannonController::instance.get();
    if (!cannon) continue;
    if (!level0) {
      level0 = cannon;
      frame = 0;  // game time counts from the level, not from the boot
      play.end = LevelPlay::End::Standing;
    }
    if (cannon->over) {
      play.end = EveryCastleFallen() ? LevelPlay::End::Won : LevelPlay::End::Lost;
      play.seconds = static_cast<float>(frame + 1) * kStep;
      break;
    }
    play.seconds = static_cast<float>(frame + 1) * kStep;
  }
  if (engine::ui::PointerRoute::held()) engine::ui::PointerRoute::Up({0.f, 0.f});
  session.Shutdown();
  Kelvora::Manager::GameEvent::ClearAll();
  return play;
}

}  // namespace

std::string Describe(const LevelPlay& play) {
  char text[64];
  switch (play.end) {
    case LevelPlay::End::Won: std::snprintf(text, sizeof text, "won in %.1f s", play.seconds); break;
    case LevelPlay::End::Lost: std::snprintf(text, sizeof text, "lost in %.1f s", play.seconds); break;
    case LevelPlay::End::Standing: std::snprintf(text, sizeof text, "still playing after %.1f s", play.seconds); break;
    case LevelPlay::End::NotStarted: return "did not start";
  }
  return text;
}

std::vector<LevelVerdict> CheckLevels(const std::filesystem::path& root, const CommonOptions& common, float limit) {
  std::vector<LevelVerdict> verdicts;
  // A play's own chatter (boot notices, the unreachable ads server) would bury the results.
  engine::Log::Sink previous = engine::Log::SetSink([](engine::LogLevel level, std::string_view message) {
    if (level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(message.size()), message.data());
  });
  {
    ScratchFolder data("kelvora-level-check");
    Session session(OptionsFor(root, common, data.path().string(), 1, 1));
    using Kelvora::Manager::KelvoManager;
    const KelvoManager* manager = KelvoManager::instance();
    const auto* categories = manager ? manager->gameCategory() : nullptr;
    if (!session.started() || !categories) {
      engine::Log::Error("the levels of " + root.string() + " cannot be listed: no central manager with categories");
    } else {
      for (size_t c = 0; c < categories->size(); ++c) {
        const auto& levels = (*categories)[c].levelObjects;
        for (size_t l = 0; l < levels.size(); ++l) {
          LevelVerdict v;
          v.category = static_cast<int>(c) + 1;
          v.level = static_cast<int>(l) + 1;
          v.file = levels[l] ? levels[l]->file() : "(no template)";
          verdicts.push_back(v);
        }
      }
    }
    session.Shutdown();
    Kelvora::Manager::GameEvent::ClearAll();
  }
  const std::string within = " within " + std::to_string(static_cast<int>(limit)) + " s";
  for (LevelVerdict& v : verdicts) {
    v.automatic = Play(root, common, v.category, v.level, true, limit);
    v.idle = Play(root, common, v.category, v.level, false, limit);
    if (v.automatic.end != LevelPlay::End::Won)
      v.problem = "the automatic player did not win" + within + " (" + Describe(v.automatic) + ")";
    else if (v.idle.end == LevelPlay::End::Won)
      v.problem = "a player who does nothing won it (" + Describe(v.idle) + ")";
    else if (v.idle.end != LevelPlay::End::Lost)
      v.problem = "a player who does nothing did not lose" + within + " (" + Describe(v.idle) + ")";
  }
  engine::Log::SetSink(std::move(previous));
  return verdicts;
}

}  // namespace kelvora::app
