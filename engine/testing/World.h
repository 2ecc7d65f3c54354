#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Runtime.h"

namespace engine::testing {

struct LogLine {
  LogLevel level;
  std::string text;
};

/// A runtime for tests: fresh temporary data and content folders, a fixed frame step, a seeded
/// generator and a captured log. Removes its folders when it goes.
class World {
 public:
  explicit World(uint64_t seed = 1234, float frameStep = 1.0f / 60.0f);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Runtime& runtime() { return *runtime_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& contentDir() const { return contentDir_; }
  float frameStep() const { return frameStep_; }

  void RunFrames(int n);
  /// Runs whole frames until at least `seconds` of real time have passed.
  void RunSeconds(float seconds);
  /// Runs frames until `done` holds or `maxFrames` have run; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);

  /// Every captured line; the log is captured from construction until destruction.
  const std::vector<LogLine>& log() const { return log_; }
  /// Lines of `level` containing `part`.
  int CountLog(LogLevel level, std::string_view part = {}) const;
  void ClearLog() { log_.clear(); }

  /// Steps that the test libraries of higher layers add (the framework's static events and
  /// singletons), so that every World starts and ends alike. Teardown steps also run before a
  /// World is set up, in case an earlier runtime left something behind.
  static std::vector<std::function<void(World&)>>& SetupHooks();
  static std::vector<std::function<void(World&)>>& TeardownHooks();

 private:
  std::filesystem::path root_, dataDir_, contentDir_;
  float frameStep_;
  std::vector<LogLine> log_;
  Log::Sink previousSink_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace engine::testing
