/*
 * Plays each level of the content without a display, once with an automatic player and once with
 * an idle one per seed, and judges whether the level is fair. CheckLevels first boots a session
 * just to list the levels, then turns them into tasks, runs those in this process or in child
 * processes, and sorts the results back by level and seed. Play is the single simulation loop
 * behind both ways. The engine's world, log sink and events are shared by the whole process, so a
 * session is shut down before the next begins and the sink is put back at the end.
 */
#include "app/LevelCheck.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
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
#include "gameplay/crowd/MidBlocks.h"
#include "localization/LocalizationManager.h"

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

// A level without castles counts as not won, so a play that ends there is recorded as lost.
bool EveryCastleFallen() {
  const auto castles = engine::GameObject::FindObjectsOfType<Caslte>();
  if (castles.empty()) return false;
  for (const Caslte* c : castles)
    if (!c->completed) return false;
  return true;
}

/// One play and what the level put in the bots' way; a plain record, so that a child process
/// can hand it back through a pipe.
struct PlayRecord {
  // The bytes are copied raw between processes, so no strings, vectors or pointers may be added
  // here. The record must also stay small enough for a pipe's buffer, because the parent reads it
  // only after the child has exited.
  LevelPlay play;
  int castles = 0, castlePower = 0, blocks = 0, blockPower = 0;
};

PlayRecord Play(const std::filesystem::path& root, const CommonOptions& common, int category, int level,
                bool automatic, float limit) {
  PlayRecord record;
  LevelPlay& play = record.play;
  // Every play starts from an empty save: no tutorial shown, nothing bought.
  ScratchFolder data("kelvora-level-check");
  // On this and the next early return the record keeps its default end, NotStarted.
  if (data.path().empty()) return record;
  engine::Device::SetScreenSize(540, 960);
  // Declared after `data`, so it is destroyed first and the scratch folder's object outlives the
  // session using its path.
  Session session(OptionsFor(root, common, data.path().string(), category, level));
  if (!session.started()) return record;
  engine::ui::PointerRoute::Attach(session.runtime());
  frontend::AutoPlayer player;
  const void* level0 = nullptr;  // the cannon of the level being played
  // A limit of 120 s gives about 7200 frames; the cast drops any fraction.
  const int frames = static_cast<int>(limit / kStep);
  for (int frame = 0; frame < frames; ++frame) {
    // This call is the sole difference between the two players; the idle one just lets frames
    // pass.
    if (automatic) player.BeforeFrame(kStep);
    session.Step();
    CannonController* cannon = CannonController::instance.get();
    // Until a cannon exists the level has not begun. These frames use up the same count, so a boot
    // that never reaches a level ends after `frames` steps as NotStarted.
    if (!cannon) continue;
    if (!level0) {
      level0 = cannon;
      // The frame that first shows the cannon becomes frame 0, so the level gets the full limit
      // however long the boot took. The strengths are also summed here, once, before play has worn
      // them down.
      frame = 0;  // game time counts from the level, not from the boot
      // Provisional: it stands if the loop runs out of frames, and is replaced below once the
      // cannon reports the end.
      play.end = LevelPlay::End::Standing;
      for (const Caslte* c : engine::GameObject::FindObjectsOfType<Caslte>()) {
        ++record.castles;
        record.castlePower += c->casltepower;
      }
      for (const MidBlocks* b : engine::GameObject::FindObjectsOfType<MidBlocks>()) {
        ++record.blocks;
        record.blockPower += b->blockpower;
      }
    }
    if (cannon->over) {
      play.end = EveryCastleFallen() ? LevelPlay::End::Won : LevelPlay::End::Lost;
      play.seconds = static_cast<float>(frame + 1) * kStep;
      break;
    }
    // Updated each frame, so a play cut off by the limit reports the time it actually ran.
    play.seconds = static_cast<float>(frame + 1) * kStep;
  }
  // A play may stop in the middle of a press. The route's state is static, so the pointer is
  // released while the session still exists, before the next play in this process.
  if (engine::ui::PointerRoute::held()) engine::ui::PointerRoute::Up({0.f, 0.f});
  session.Shutdown();
  Kelvora::Manager::GameEvent::ClearAll();
  return record;
}

/// The game's texts for every language but Chinese, by key; empty when it has none. The report is
/// in English whatever the device's language.
std::map<std::string, std::string, std::less<>> EnglishTexts() {
  using Kelvora::Localization::LocalizationManager;
  for (const LocalizationManager* texts : engine::GameObject::FindObjectsOfType<LocalizationManager>(true)) {
    if (!texts->localizationOthers) continue;
    try {
      // The first table that can be read wins; one that throws is passed over for the next.
      return LocalizationManager::ReadTable(texts->localizationOthers->text, texts->localizationOthers->name);
    } catch (const std::exception&) {
      // `kelvora check` names a broken table; here the keys serve.
    }
  }
  return {};
}

struct PlayTask {
  size_t verdict;
  size_t seed;  // index into the verdict's seeds
  bool automatic;
  PlayRecord record;
};

/// Runs every task, up to `jobs` at once, each in a child process: the runtime keeps one world
/// per process, so plays cannot share one. A child that dies leaves its play "not started".
void PlayInChildren(std::vector<PlayTask>& tasks, const std::vector<LevelVerdict>& verdicts,
                    const std::filesystem::path& root, const CommonOptions& common, float limit, int jobs) {
  struct Running {
    size_t task;
    int fd;
  };
  std::map<pid_t, Running> running;
  // Waits for one child to end and stores its record. False means waitpid failed, for instance
  // because no child is left, and it stops the loops that call this; an unknown child is ignored
  // and counts as progress.
  auto reap = [&] {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) return false;
    const auto it = running.find(pid);
    if (it == running.end()) return true;
    PlayRecord record;
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The bytes stay in the pipe after the writer has exited. A record of the wrong length is
    // discarded, which leaves the task at NotStarted.
    if (exited && read(it->second.fd, &record, sizeof record) == static_cast<ssize_t>(sizeof record))
      tasks[it->second.task].record = record;
    else
      engine::Log::Error("a play of " + verdicts[tasks[it->second.task].verdict].file + " ended abnormally");
    close(it->second.fd);
    running.erase(it);
    return true;
  };
  for (size_t t = 0; t < tasks.size(); ++t) {
    // Waits for a free place: with 4 jobs, the fifth task starts when one of the first four has
    // ended.
    while (static_cast<int>(running.size()) >= jobs && reap()) {
    }
    int fds[2];
    if (pipe(fds) != 0) {
      engine::Log::Error("cannot make a pipe for a level play");
      // Plays not yet begun stay NotStarted; the children already running are still collected
      // after the loop.
      break;
    }
    std::fflush(nullptr);  // a child must not write out what this process has buffered
    const pid_t pid = fork();
    // The child works on its own copy of memory, so writing to `tasks` here would not reach the
    // parent; the pipe carries the record instead.
    if (pid == 0) {
      close(fds[0]);
      const LevelVerdict& v = verdicts[tasks[t].verdict];
      CommonOptions seeded = common;
      seeded.seed = v.seeds[tasks[t].seed];
      const PlayRecord record = Play(root, seeded, v.category, v.level, tasks[t].automatic, limit);
      const bool sent = write(fds[1], &record, sizeof record) == static_cast<ssize_t>(sizeof record);
      std::fflush(nullptr);
      // _exit skips the static destructors and exit handlers inherited from the parent, and does
      // not flush stdio, hence the fflush before it. A short write becomes exit code 1, which
      // makes the parent discard the play.
      _exit(sent ? 0 : 1);
    }
    // Only the child writes. Left open, this end would be inherited by later children and use up a
    // descriptor per play.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      engine::Log::Error("cannot start a process for a level play");
      break;
    }
    running[pid] = {t, fds[0]};
  }
  while (!running.empty() && reap()) {
  }
}

std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
float Median(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return 0.f;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.f;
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

std::string Describe(const std::vector<LevelPlay>& plays, const std::vector<uint64_t>& seeds) {
  if (plays.empty()) return "not played";
  bool same = true;
  for (const LevelPlay& p : plays) same = same && p.end == plays.front().end;
  // One play has no range to show, and plays that did not start have no times.
  if (plays.size() == 1 || (same && plays.front().end == LevelPlay::End::NotStarted)) return Describe(plays.front());
  if (same) {
    std::vector<float> times;
    for (const LevelPlay& p : plays) times.push_back(p.seconds);
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    // Borrows the shared end of the plays and swaps in the median time. Wins at 10, 14 and 12 s
    // read "won in 12.0 s (median of 3 seeds, 10.0-14.0 s)".
    LevelPlay middle = plays.front();
    middle.seconds = Median(times);
    return Describe(middle) + " (median of " + std::to_string(plays.size()) + " seeds, " + Seconds(*low) + "-" +
           Seconds(*high) + " s)";
  }
  // Mixed ends: the first seed's end, then every seed that ended otherwise.
  std::string text;
  for (size_t i = 0; i < plays.size(); ++i) {
    if (!text.empty()) text += "; ";
    // Falls back to the position when `seeds` is shorter than `plays`. A mixed result reads "seed
    // 1 won in 10.0 s; seed 2 lost in 30.0 s".
    text += "seed " + std::to_string(i < seeds.size() ? seeds[i] : i) + " " + Describe(plays[i]);
  }
  return text;
}

std::vector<LevelVerdict> CheckLevels(const std::filesystem::path& root, const CommonOptions& common,
                                      const LevelCheckOptions& options) {
  std::vector<LevelVerdict> verdicts;
  // A play's own chatter (boot notices, the unreachable ads server) would bury the results.
  engine::Log::Sink previous = engine::Log::SetSink([](engine::LogLevel level, std::string_view message) {
    if (level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(message.size()), message.data());
  });
  {
    // The listing session has a block of its own so that it is gone before the first play: a
    // process holds one world, and a fork would copy a live one.
    ScratchFolder data("kelvora-level-check");
    Session session(OptionsFor(root, common, data.path().string(), 1, 1));
    using Kelvora::Manager::KelvoManager;
    const KelvoManager* manager = KelvoManager::instance();
    const auto* categories = manager ? manager->gameCategory() : nullptr;
    if (!session.started() || !categories) {
      engine::Log::Error("the levels of " + root.string() + " cannot be listed: no central manager with categories");
    } else {
      const auto english = EnglishTexts();
      for (size_t c = 0; c < categories->size(); ++c) {
        const auto& category = (*categories)[c];
        const auto text = english.find(category.categoryName);
        const std::string name = text == english.end() ? category.categoryName : text->second;
        for (size_t l = 0; l < category.levelObjects.size(); ++l) {
          LevelVerdict v;
          v.category = static_cast<int>(c) + 1;
          v.level = static_cast<int>(l) + 1;
          v.categoryName = name;
          v.file = category.levelObjects[l] ? category.levelObjects[l]->file() : "(no template)";
          // At least one seed is used even if the option is 0 or negative. A common seed of 5 with
          // 3 seeds gives 5, 6 and 7.
          for (int s = 0; s < std::max(1, options.seeds); ++s) v.seeds.push_back(common.seed + static_cast<uint64_t>(s));
          verdicts.push_back(v);
        }
      }
    }
    session.Shutdown();
    Kelvora::Manager::GameEvent::ClearAll();
  }

  std::vector<PlayTask> tasks;
  for (size_t v = 0; v < verdicts.size(); ++v)
    for (size_t s = 0; s < verdicts[v].seeds.size(); ++s)
      for (bool automatic : {true, false}) tasks.push_back({v, s, automatic, {}});
  if (options.jobs > 1 && tasks.size() > 1) {
    PlayInChildren(tasks, verdicts, root, common, options.limit, options.jobs);
  } else {
    for (PlayTask& t : tasks) {
      CommonOptions seeded = common;
      seeded.seed = verdicts[t.verdict].seeds[t.seed];
      const LevelVerdict& v = verdicts[t.verdict];
      t.record = Play(root, seeded, v.category, v.level, t.automatic, options.limit);
    }
  }
  // Sized beforehand so that a result can be placed by its seed index, which keeps `automatic` and
  // `idle` parallel to `seeds`.
  for (LevelVerdict& v : verdicts) {
    v.automatic.assign(v.seeds.size(), {});
    v.idle.assign(v.seeds.size(), {});
  }
  for (const PlayTask& t : tasks) {
    LevelVerdict& v = verdicts[t.verdict];
    (t.automatic ? v.automatic : v.idle)[t.seed] = t.record.play;
    // The strengths come from one play, the automatic one with the first seed. They stay 0 if that
    // play did not start.
    if (t.seed == 0 && t.automatic) {
      v.castles = t.record.castles;
      v.castlePower = t.record.castlePower;
      v.blocks = t.record.blocks;
      v.blockPower = t.record.blockPower;
    }
  }

  const std::string within = " within " + std::to_string(static_cast<int>(options.limit)) + " s";
  auto every = [](const std::vector<LevelPlay>& plays, LevelPlay::End end) {
    return std::all_of(plays.begin(), plays.end(), [end](const LevelPlay& p) { return p.end == end; });
  };
  auto any = [](const std::vector<LevelPlay>& plays, LevelPlay::End end) {
    return std::any_of(plays.begin(), plays.end(), [end](const LevelPlay& p) { return p.end == end; });
  };
  // Only the first broken rule is reported. An idle win is tested before the general "did not
  // lose", so it gets its own message; a play still standing or not started breaks the rule for
  // either player.
  for (LevelVerdict& v : verdicts) {
    if (!every(v.automatic, LevelPlay::End::Won))
      v.problem = "the automatic player did not win" + within + " (" + Describe(v.automatic, v.seeds) + ")";
    else if (any(v.idle, LevelPlay::End::Won))
      v.problem = "a player who does nothing won it (" + Describe(v.idle, v.seeds) + ")";
    else if (!every(v.idle, LevelPlay::End::Lost))
      v.problem = "a player who does nothing did not lose" + within + " (" + Describe(v.idle, v.seeds) + ")";
  }
  // Restored only after the last play, so that nothing a play logs reaches the caller's sink.
  engine::Log::SetSink(std::move(previous));
  return verdicts;
}

}  // namespace kelvora::app
