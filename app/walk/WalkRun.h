#pragma once
// The product walk in-process, set up as `kelvora run --headless --autoplay` sets it up (the
// desktop activity playing the videos, every event and activity call as a JSON line), for
// benchmarks and tests that want the whole product without a child process.
//
//   kelvora::app::walk::WalkRunOptions options;
//   options.common.seed = 7;
//   auto result = kelvora::app::walk::RunWalk(options);  // result.summary: the summary line
#include <functional>
#include <iosfwd>
#include <string>

#include "app/Command.h"

namespace kelvora::app::walk {

struct WalkRunOptions {
  /// Content, device id, seed and so on; a throw-away data folder when `dataDir` is empty.
  CommonOptions common;
  /// Takes the JSON lines (the summary last); none: they are dropped.
  std::ostream* lines = nullptr;
  /// The screen, in pixels (as `run`'s --width and --height).
  int width = 540;
  int height = 960;
  /// A bound for a walk that gets stuck.
  int maxFrames = 60 * 60 * 10;
  /// Called after every frame (a benchmark's sample point).
  std::function<void()> afterFrame;
};

struct WalkRunResult {
  bool started = false;   // the session came up
  bool finished = false;  // every step was taken
  int frames = 0;
  int errors = 0;
  std::string summary;    // the summary line
};

WalkRunResult RunWalk(const WalkRunOptions& options);

}  // namespace kelvora::app::walk
