/*
 * Runs the game without a window for a set number of frames, until automatic play is finished, or
 * as a script directs. Setup binds the options to members; Run turns them into a data folder, an
 * activity back end and a session, then repeats one `frame` closure, either in its own loop or
 * through the script driver. Framework events travel through the printer to whichever of player,
 * walker or driver is active, and that one decides the input of later frames. The closures hold
 * references to locals of Run, so the screenshot hook is cleared and the offscreen target dropped
 * before the session shuts down.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/ScratchFolder.h"
#include "app/Session.h"
#include "app/frontend/AutoPlayer.h"
#include "app/frontend/DesktopActivity.h"
#include "app/frontend/EventPrinter.h"
#include "app/script/ScriptDriver.h"
#include "app/walk/ProductWalk.h"
#include "app/watch/LiveReload.h"
#include "app/render/Offscreen.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/base/Time.h"
#include "engine/platform/Http.h"
#include "engine/platform/Device.h"
#include "engine/ui/PointerRoute.h"

namespace kelvora::app {
namespace {

/// `kelvora run --headless`: a repeatable session without a window. Every framework event and
/// activity call is printed to stdout as one JSON line; the log goes to stderr.
class RunCommand : public Command {
 public:
  // CLI11 writes parsed values straight into the members, so their initial values are the
  // defaults. Order matters for exclusions given by name: `--autoplay` has to be registered before
  // `--script` can refer to it.
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common, kAllCommon, "a throw-away folder with --autoplay, else the player's own");
    sub.add_flag("--headless", headless_, "Run without a window (the only mode of `run`)");
    // The option itself is kept because the value cannot tell a typed `--frames 60` from the
    // default 60, and Run treats the two differently.
    framesOption_ = sub.add_option("--frames", frames_, "Number of frames to run (1/60 s each); default: 60")
                        ->check(WholeNumber(1, INT32_MAX));
    auto* seconds = sub.add_option("--seconds", seconds_, "Game seconds to run")->check(PositiveSeconds());
    framesOption_->excludes(seconds);
    sub.add_option("--activity", activity_, "Activity back end: none, log (calls printed) or desktop (the play simulator, calls printed)")
        ->check(CLI::IsMember({"none", "log", "desktop"}));
    sub.add_flag("--ads-fail", adsFail_, "The desktop activity dismisses every rewarded video without the reward");
    auto* scene = sub.add_option("--scene", scene_, "Scene to start in (default: the first of the build list)");
    sub.add_option("--level", level_, "Start this level (category-level, from 1, e.g. 2-3) in the game scene")
        ->check(LevelNumber())
        ->excludes(scene);
    auto* autoplay = sub.add_flag("--autoplay", autoplay_,
                                  "Walk the whole product as a player would (menus, levels, rewards, shop, settings) and stop; "
                                  "with --levels, --level or --scene: only play levels, pressing whatever moves on");
    sub.add_option("--levels", levels_, "Play levels until this many have ended, then stop")->check(WholeNumber(1, 100000))->needs(autoplay);
    auto* shot = sub.add_option("--screenshot", screenshot_, "Write a PNG of the frame given by --at-frame (default: the last)");
    sub.add_option("--at-frame", atFrame_, "Frame of the screenshot")->needs(shot)->check(WholeNumber(1, INT32_MAX));
    auto* script = sub.add_option("--script", script_, "Run the steps of a script file (see README) instead of a number of frames");
    script->excludes(framesOption_)->excludes(seconds)->excludes("--autoplay");
    sub.add_flag("--watch", watch_, "Reload the current scene when a content file changes (problems printed while it does not load); frames keep to the clock");
    sub.add_option("--width", width_, "Screen width in pixels; default: 540")->check(WholeNumber(16, 8192));
    sub.add_option("--height", height_, "Screen height in pixels; default: 960")->check(WholeNumber(16, 8192));
  }

  // Returns 1 when the run cannot be set up or a screenshot fails, and 2 when automatic play falls
  // short of its goal. A script run returns the driver's status instead.
  int Run(const CommonOptions& common) override {
    // Whatever SDL is touched (text for a screenshot) must not look for a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The final 0 keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Device::SetScreenSize(width_, height_);

    // An automatic player never touches the player's own save.
    std::optional<ScratchFolder> scratch;
    // A copy, because the data folder may be replaced below and the session must receive the
    // replacement through its options.
    CommonOptions settings = common;
    if (autoplay_ && settings.dataDir.empty()) {
      // The folder object is declared ahead of the session, so it is destroyed after the session
      // on every way out of Run.
      scratch.emplace("kelvora-autoplay");
      if (scratch->path().empty()) {
        std::cerr << "kelvora run: no throw-away data folder could be made in " << std::filesystem::temp_directory_path().string() << "\n";
        return 1;
      }
      settings.dataDir = scratch->path().string();
    }
    const std::filesystem::path dataDir = settings.dataDir.empty() ? DefaultDataDir(settings) : std::filesystem::path(settings.dataDir);
    // Checked before the session is built, so a bad folder ends the run before any game code
    // starts.
    if (auto problem = DataDirProblem(dataDir)) {
      std::cerr << "kelvora run: " << *problem << "\n";
      return 1;
    }

    // Declared before the session, and so destroyed after it, because the session holds activity
    // objects wrapped by this printer.
    frontend::EventPrinter printer(std::cout);
    SessionOptions options;
    options.common = settings;
    options.scene = scene_;
    options.level = ParseLevel(level_);
    std::shared_ptr<frontend::DesktopActivity> desktop;
    std::string activity = activity_;
    // The walk takes rewarded videos, which only the desktop simulator plays.
    const bool walking = autoplay_ && levels_ == 0 && scene_.empty() && level_.empty();
    if (walking && activity == "none") activity = "desktop";
    // By now a walk has already become "desktop", so this reaches level play and scripts. An
    // explicit `--activity none` equals the default and is raised in the same way.
    if ((autoplay_ || !script_.empty()) && activity == "none") activity = "log";
    if (activity == "desktop") {
      desktop = std::make_shared<frontend::DesktopActivity>(adsFail_);
      options.activityObject = printer.Wrap(desktop);
    } else if (activity == "log") {
      options.activityObject = printer.Wrap(nullptr);
    }
    Session session(options);
    if (!session.started()) return 1;
    if (!StartingSceneReads()) {
      session.Shutdown();
      return 1;
    }

    engine::ui::PointerRoute::Attach(session.runtime());
    std::unique_ptr<watch::LiveReload> reload;
    // The assignment inside the condition is intended: with `--watch`, a null result ends the run,
    // and without it `reload` stays null and the frame closure skips the polling and pacing.
    if (watch_ && !(reload = watch::StartWatch(session.runtime(), ContentRoot(settings), "run"))) {
      session.Shutdown();
      return 1;
    }
    std::optional<frontend::AutoPlayer> player;
    std::optional<walk::ProductWalk> walker;
    if (walking) {
      walker.emplace();
      printer.onEvent = [&](const std::string& e) { walker->OnEvent(e); };
    } else if (autoplay_) {
      player.emplace();
      printer.onEvent = [&](const std::string& e) { player->OnEvent(e); };
    }
    std::unique_ptr<render::Offscreen> offscreen;
    // Creates the offscreen target on first use, so a run that takes no picture never builds a
    // renderer. Gives null when the target is not usable; the failed object is kept, so later
    // calls do not try to create it again.
    const auto ensureOffscreen = [&]() -> render::Offscreen* {
      if (!offscreen) offscreen = std::make_unique<render::Offscreen>(width_, height_);
      if (desktop) offscreen->renderer().AddOverlay(desktop.get());
      return offscreen->ok() ? offscreen.get() : nullptr;
    };
    bool shotTaken = false, shotFailed = false;
    // Needed only for a chosen frame; without `--at-frame` the picture is taken after the loop.
    if (!screenshot_.empty() && atFrame_ > 0) {
      // Drawn in the frame's render step, as a window would show it.
      session.runtime().AddStage(engine::FrameStage::Render, [&] {
        if (engine::Time::frameCount != atFrame_ || shotTaken) return;
        // Set before the attempt, so a failed screenshot is reported through shotFailed and not
        // tried again.
        shotTaken = true;
        auto* o = ensureOffscreen();
        shotFailed = !o || !o->Screenshot(screenshot_);
      });
    }
    // Serves screenshots asked for through the device while the game runs. The hook refers to
    // locals of this method, so both ways out below clear it.
    engine::Device::SetScreenshotHook([&](const std::string& path) {
      auto* o = ensureOffscreen();
      return o && o->Screenshot(path);
    });

    int frames = frames_;
    // Rounded up, so part of a step costs a whole frame: 0.51 seconds at 1/60 is 30.6 steps and
    // runs 31 frames. The bound on the next line is 36000 frames, ten minutes of game time, and
    // yields to an explicit `--frames`.
    if (seconds_ > 0) frames = static_cast<int>(std::ceil(seconds_ / options.frameStep));
    else if ((levels_ > 0 || walking) && !framesOption_->count()) frames = 60 * 60 * 10;  // a bound for a stuck run
    TransferPacer transfers(engine::Http::Of(session.runtime()));
    // Starts at the current count, so only links opened from here on are printed, each of them
    // once.
    size_t printedUrls = engine::Device::openedUrls().size();
    auto paced = std::chrono::steady_clock::now();
    // One frame, shared by the loop and the script driver. Input and the simulated video are
    // settled before Step so that the game sees them in this same frame; the walker then looks at
    // the outcome in AfterFrame.
    const auto frame = [&] {
      transfers.BeforeFrame();
      if (player) player->BeforeFrame(options.frameStep);
      if (walker) walker->BeforeFrame(options.frameStep);
      if (desktop) {
        desktop->Tick(options.frameStep);
        // Set after Tick, so the frame on which a video ends is no longer blocked.
        engine::ui::PointerRoute::SetBlocked(desktop->videoPlaying());
      }
      if (reload) {
        // Someone is editing while it runs: keep to the clock, so that the run lasts as long as
        // its frames say and an edit meets the game where the player would see it.
        reload->Poll();
        // The deadline advances from the previous deadline and not from the present time, so a
        // slow frame is made up by shorter sleeps after it. At 1/60 each frame adds 16666
        // microseconds.
        paced += std::chrono::microseconds(static_cast<long long>(options.frameStep * 1e6));
        std::this_thread::sleep_until(paced);
      }
      session.Step();
      if (walker) walker->AfterFrame();
      // Links are not launched headless: the call is printed instead.
      for (const auto& opened = engine::Device::openedUrls(); printedUrls < opened.size(); ++printedUrls)
        printer.Print("open", "xdg-open", nlohmann::json::array({opened[printedUrls]}).dump());
      return true;
    };
    if (!script_.empty()) {
      script::ScriptDriver driver(script_, std::cout, std::cerr);
      // Stays 1 when the script does not load, in which case no frame is run.
      int status = 1;
      if (driver.Load()) {
        // The handlers refer to the driver, which lives until this block is left, so it is still
        // there for events raised during Shutdown.
        printer.onEvent = [&](const std::string& e) { driver.OnEvent(e); };
        printer.onCall = [&](const std::string& m) { driver.OnCall(m); };
        status = driver.Run({frame, [&](const std::string& file) {
                               auto* o = ensureOffscreen();
                               return o && o->Screenshot(file);
                             }, options.frameStep});
      }
      engine::Device::SetScreenshotHook(nullptr);
      offscreen.reset();
      session.Shutdown();
      return status;
    }
    int ran = 0;
    for (; ran < frames; ++ran) {
      frame();
      // Tested after a complete frame, so the frame that ends the last level or step is run in
      // full.
      if ((levels_ > 0 && player && player->levelsEnded() >= levels_) || (walker && walker->done())) {
        ++ran;
        break;
      }
    }
    if (!screenshot_.empty() && !shotTaken) {
      // A frame that was never reached is an error: `--frames 60 --at-frame 90` writes no picture
      // and makes the run fail.
      if (atFrame_ > 0) {
        engine::Log::Error("no screenshot: the run ended at frame " + std::to_string(engine::Time::frameCount) +
                           ", before --at-frame " + std::to_string(atFrame_));
        shotFailed = true;
      } else {
        auto* o = ensureOffscreen();
        shotFailed = !o || !o->Screenshot(screenshot_);
      }
    }
    engine::Device::SetScreenshotHook(nullptr);
    offscreen.reset();
    // A limit the user chose may cut a walk short without failing it; reaching the built-in bound
    // counts as unfinished.
    const bool bounded = framesOption_->count() > 0 || seconds_ > 0;
    const bool walkUnfinished = walker && !walker->done() && !bounded;
    if (walkUnfinished)
      engine::Log::Error("the walk did not finish within " + std::to_string(frames) + " frames (at step " +
                         std::to_string(walker->stepIndex() + 1) + ")");
    // Printed before Shutdown, so the counts leave out whatever shutting down raises. The ordered
    // JSON type keeps the keys in the order they are added.
    if (walker) {
      std::cout << walker->SummaryLine() << std::endl;
    } else if (player) {
      nlohmann::ordered_json summary;
      summary["frames"] = engine::Time::frameCount;
      summary["levelsCompleted"] = player->levelsCompleted();
      summary["levelsFailed"] = player->levelsFailed();
      summary["taps"] = player->taps();
      summary["events"] = printer.events();
      summary["activityCalls"] = printer.calls();
      std::cout << nlohmann::ordered_json{{"summary", summary}}.dump() << std::endl;
    }
    session.Shutdown();
    printer.onEvent = nullptr;  // the players go before the session
    // Tested before the screenshot result, so a run that missed its levels returns 2 even if the
    // picture failed too.
    if (levels_ > 0 && player && player->levelsEnded() < levels_) {
      engine::Log::Error("the run ended before " + std::to_string(levels_) + " level(s) did");
      return 2;
    }
    // A walk that ran into trouble fails the run; one cut short by --frames or --seconds does not.
    if (walkUnfinished || (walker && walker->errors() > 0)) return 2;
    return shotFailed ? 1 : 0;
  }

 private:
  // A starting scene that cannot be read leaves an empty world running: a failed run.
  bool StartingSceneReads() const {
    // Tests one entry only: the one named by `--scene`, or the first of the list when no scene is
    // named. A name that is not in the list, or an empty list, passes this check.
    for (const auto& entry : engine::ReadBuildList()) {
      if (!scene_.empty() && entry.name != scene_) continue;
      if (engine::Assets::LoadScene(entry.file)) return true;
      engine::Log::Error("the starting scene \"" + entry.name + "\" (" + entry.file + ") cannot be read");
      return false;
    }
    return true;
  }

  bool headless_ = false;
  bool watch_ = false;
  int frames_ = 60;
  CLI::Option* framesOption_ = nullptr;
  // 0 means not given, since the option accepts only positive values.
  float seconds_ = 0;
  std::string activity_ = "none";
  bool adsFail_ = false;
  std::string scene_;
  std::string level_;
  bool autoplay_ = false;
  // 0 means no level target.
  int levels_ = 0;
  std::string screenshot_;
  std::string script_;
  // 0 means the state after the last frame.
  int atFrame_ = 0;
  int width_ = 540;
  int height_ = 960;
};

// Initialising this constant registers the command; the factory makes a new instance whenever it
// is called.
const bool kRegistered = RegisterCommand("run", "Run the game headless: events as JSON lines, an automatic player, screenshots",
                                         [] { return std::make_unique<RunCommand>(); });

}  // namespace
}  // namespace kelvora::app
