#pragma once
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "app/Command.h"
#include "engine/platform/Activity.h"
#include "engine/platform/Http.h"
#include "engine/scene/Runtime.h"

namespace kelvora::app {

/// How long a headless frame waits for open transfers to end. A loopback answer takes
/// milliseconds; a server that keeps a request open longer makes the run stop waiting for it.
inline constexpr int kSettleMs = 2000;

/// Gives open transfers real time between headless frames: all of it up to kSettleMs (so an answer
/// lands in the frame after its request, same seed, same lines), then, once a transfer has
/// outlasted that, 10 ms a frame.
class TransferPacer {
 public:
  explicit TransferPacer(engine::Http& http) : http_(http) {}
  void BeforeFrame() {
    if (http_.pending() == 0) return;
    if (settle_) settle_ = http_.Settle(kSettleMs);
    else http_.Wait(10);
  }

 private:
  engine::Http& http_;
  bool settle_ = true;
};

/// How a game session starts: the common options plus the activity back end and first scene.
struct SessionOptions {
  CommonOptions common;
  /// "none" (desktop default), "log" (every call printed as a JSON line), or a ready object.
  std::string activity = "none";
  /// When set, the activity in place of `activity` (the front end's logging or desktop one).
  std::shared_ptr<engine::ActivityObject> activityObject;
  /// The scene to play; empty for the build list's first. Another scene starts after the first
  /// scene's first frame, so that the central manager it holds has booted as usual.
  std::string scene;
  /// Category and level counted from 1: that level starts in the settings' game scene.
  std::optional<std::pair<int, int>> level;
  float frameStep = 1.0f / 60.0f;
  /// Whether links the game opens start the desktop browser (play); otherwise they are only
  /// recorded, for the front end to print.
  bool launchUrls = false;
};

/// One run of the game: sets up paths, device, seed, activity and the build list, loads the first
/// scene, steps frames, and shuts down normally (the managers save, the preferences are flushed).
class Session {
 public:
  explicit Session(const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  /// One frame of `frameStep`.
  void Step();
  void Step(float realDelta);
  /// Destroys every object (their hooks run) and flushes the preferences; idempotent.
  void Shutdown();
  bool started() const { return started_; }

 private:
  /// Boots the first scene, then goes to `scene` (or the level's game scene) instead of what it
  /// would load next; false, with the reason logged, when that cannot be done.
  bool StartThrough(int first, int target);

  SessionOptions options_;
  std::unique_ptr<engine::Runtime> runtime_;
  bool started_ = false;
  bool shutDown_ = false;
  int bootStage_ = 0;
};

}  // namespace kelvora::app
