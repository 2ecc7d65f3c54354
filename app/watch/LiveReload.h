#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/watch/ContentWatcher.h"

namespace engine {
class Runtime;
}

namespace kelvora::app::watch {

/// `--watch`: when a content file changes, the current scene is loaded again from the new files
/// between frames. The central manager, the save and the position (category, level) live on.
/// Content that no longer loads leaves the running scene alone; its problems, as `kelvora check`
/// words them, stay up until the files are mended.
class LiveReload {
 public:
  enum class Outcome { None, Reloaded, Broken };

  LiveReload(engine::Runtime& runtime, std::filesystem::path contentRoot);

  bool ok() const { return watcher_.ok(); }
  const std::string& error() const { return watcher_.error(); }

  /// Between frames. A burst of writes (an editor saving several files) is taken as one change
  /// once the files have been quiet for `settle`.
  Outcome Poll();
  /// Waits up to `timeoutMs` for the next file change, for callers with nothing else to do.
  bool WaitForChange(int timeoutMs) const { return watcher_.Wait(timeoutMs); }

  /// The problem lines while the content does not load; empty when it does.
  const std::vector<std::string>& problems() const { return problems_; }
  int reloads() const { return reloads_; }

  /// Told of every reload and every failed one (with the problem lines).
  std::function<void(Outcome, const std::vector<std::string>&)> onOutcome;

  std::chrono::milliseconds settle{150};

 private:
  Outcome Reload();

  engine::Runtime& runtime_;
  std::filesystem::path root_;
  ContentWatcher watcher_;
  bool dirty_ = false;
  std::chrono::steady_clock::time_point lastChange_;
  std::vector<std::string> problems_;
  int reloads_ = 0;
};

/// The watch of `kelvora <command> --watch` over `contentRoot`, printing its outcomes; none, with
/// the reason on stderr, when the folder cannot be watched.
std::unique_ptr<LiveReload> StartWatch(engine::Runtime& runtime, const std::string& contentRoot, const char* command);

/// What a front end without a window shows: a line per reload on stderr, and the problem lines
/// under a heading while the content does not load.
void PrintOutcome(LiveReload::Outcome outcome, const std::vector<std::string>& problems);

}  // namespace kelvora::app::watch
