#include <cmath>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "app/Session.h"

namespace kelvora::app {
namespace {

/// `kelvora run --headless`: a repeatable session without a window.
class RunCommand : public Command {
 public:
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common);
    sub.add_flag("--headless", headless_, "Run without a window (the only mode for now)");
    auto* frames = sub.add_option("--frames", frames_, "Number of frames to run (1/60 s each)");
    auto* seconds = sub.add_option("--seconds", seconds_, "Game seconds to run");
    frames->excludes(seconds);
    sub.add_option("--activity", activity_, "Activity back end: none or log")->check(CLI::IsMember({"none", "log"}));
    sub.add_option("--scene", scene_, "Scene to start in (default: the first of the build list)");
  }

  int Run(const CommonOptions& common) override {
    SessionOptions options;
    options.common = common;
    options.activity = activity_;
    options.scene = scene_;
    Session session(options);
    if (!session.started()) return 1;
    int frames = frames_;
    if (seconds_ > 0) frames = static_cast<int>(std::ceil(seconds_ / options.frameStep));
    for (int i = 0; i < frames; ++i) session.Step();
    session.Shutdown();
    return 0;
  }

 private:
  bool headless_ = false;
  int frames_ = 60;
  float seconds_ = 0;
  std::string activity_ = "none";
  std::string scene_;
};

const bool kRegistered = RegisterCommand("run", "Run the game headless for a number of frames",
                                         [] { return std::make_unique<RunCommand>(); });

}  // namespace
}  // namespace kelvora::app
