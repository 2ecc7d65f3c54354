/*
 * Builds and takes down the isolated engine that a test runs in. The constructor makes the
 * folders, captures the log and resets clock and random generator before the runtime exists, then
 * sets up platform and activity and runs the setup hooks. The destructor undoes this around the
 * runtime's end, and the Run methods advance it by one fixed step per frame.
 */
#include "engine/testing/World.h"

#include <cmath>
#include <random>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/content/Assets.h"
#include "engine/testing/Setup.h"
#include "engine/ui/PointerRoute.h"

namespace engine::testing {

namespace fs = std::filesystem;

std::vector<std::function<void(World&)>>& World::SetupHooks() {
  static std::vector<std::function<void(World&)>> hooks;
  return hooks;
}

std::vector<std::function<void(World&)>>& World::TeardownHooks() {
  static std::vector<std::function<void(World&)>> hooks;
  return hooks;
}

World::World(uint64_t seed, float frameStep) : frameStep_(frameStep) {
  std::random_device rd;
  root_ = fs::temp_directory_path() / ("kelvora-test-" + std::to_string(rd()) + std::to_string(rd()));
  dataDir_ = root_ / "data";
  contentDir_ = root_ / "content";
  fs::create_directories(dataDir_);
  fs::create_directories(contentDir_);
  previousSink_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    log_.push_back({level, std::string(text)});
  });
  Time::Reset();
  Time::fixedDeltaTime = 0.02f;
  Random::Seed(seed);
  // No runtime exists yet, nor in the destructor's second pass, so a teardown hook must not count
  // on runtime(), which dereferences the pointer.
  for (auto& hook : TeardownHooks()) hook(*this);  // whatever an earlier test left behind
  runtime_ = std::make_unique<Runtime>();
  Assets::SetRoot(contentDir_);
  SetUpPlatform(*this);
  SetUpActivity(*this);
  ui::PointerRoute::Attach(*runtime_);
  for (auto& hook : SetupHooks()) hook(*this);
}

World::~World() {
  // Before the objects go (handlers of the test's own may capture its members) and after.
  for (auto& hook : TeardownHooks()) hook(*this);
  runtime_.reset();
  for (auto& hook : TeardownHooks()) hook(*this);
  TearDownActivity(*this);
  TearDownPlatform(*this);
  Assets::ClearCache();
  Log::SetSink(std::move(previousSink_));
  std::error_code ec;
  // The error_code form reports a failed removal instead of throwing out of the destructor.
  fs::remove_all(root_, ec);
  Time::Reset();
}

void World::RunFrames(int n) {
  for (int i = 0; i < n; ++i) runtime_->Step(frameStep_);
}

void World::RunSeconds(float seconds) {
  // Rounds up to whole frames; the 1e-4 absorbs float error, so a quotient of 30.00001 gives 30
  // frames, not 31, while 30.6 gives 31.
  RunFrames(static_cast<int>(std::ceil(seconds / frameStep_ - 1e-4f)));
}

bool World::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    runtime_->Step(frameStep_);
  }
  // Looks once more, since the last frame may have made it true.
  return done();
}

int World::CountLog(LogLevel level, std::string_view part) const {
  int n = 0;
  for (auto& l : log_)
    if (l.level == level && l.text.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace engine::testing
