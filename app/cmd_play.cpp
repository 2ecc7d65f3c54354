/*
 * Runs the game in a window, driven by a person, the automatic player or a script. Run opens the
 * window before it creates the Session, then connects activity, events, input, drawing and sound
 * to it. One call of runFrame takes the waiting SDL events, ticks the activity, steps the session,
 * whose Render stage draws, and presents the picture. The plain loop and the script driver share
 * that function. At the end the session is shut down while the objects its stages refer to still
 * exist.
 */
#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "app/Session.h"
#include "app/frontend/AudioDevice.h"
#include "app/frontend/AutoPlayer.h"
#include "app/frontend/DesktopActivity.h"
#include "app/frontend/EventPrinter.h"
#include "app/frontend/InputMapper.h"
#include "app/frontend/Window.h"
#include "app/script/ScriptDriver.h"
#include "app/render/Offscreen.h"
#include "app/render/Renderer.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/platform/Device.h"
#include "engine/platform/Images.h"
#include "engine/ui/PointerRoute.h"

namespace kelvora::app {
namespace {

/// `kelvora play`: the whole game in a window, with sound, mouse and touch.
class PlayCommand : public Command {
 public:
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common);
    auto* scene = sub.add_option("--scene", scene_, "Scene to start in (default: the first of the build list)");
    sub.add_option("--level", level_, "Start this level (category-level, from 1, e.g. 2-3) in the game scene")
        ->check(LevelNumber())
        ->excludes(scene);
    sub.add_option("--width", width_, "Window width; default: 540")->check(WholeNumber(64, 8192));
    sub.add_option("--height", height_, "Window height; default: 960")->check(WholeNumber(64, 8192));
    sub.add_flag("--mute", mute_, "No sound device");
    sub.add_flag("--autoplay", autoplay_, "Let the automatic player play (frames then step by 1/60 s)");
    sub.add_flag("--ads-fail", adsFail_, "Every rewarded video is dismissed without the reward");
    sub.add_flag("--events", events_, "Print framework events and activity calls as JSON lines");
    sub.add_option("--frames", frames_, "Quit after this many frames")->check(WholeNumber(1, INT32_MAX));
    // The name is looked up among the options added so far, so --autoplay has to be declared
    // before this one.
    sub.add_option("--script", script_, "Play the steps of a script file (see README), then quit")->excludes("--autoplay");
    auto* shot = sub.add_option("--screenshot", screenshot_, "Write a PNG of the window at --at-frame (default: the last)");
    sub.add_option("--at-frame", atFrame_, "Frame of the screenshot")->needs(shot)->check(WholeNumber(1, INT32_MAX));
  }

  int Run(const CommonOptions& common) override {
    frontend::Window window;
    if (std::string why; !window.FindDisplay(why)) {
      std::cerr << "kelvora play: there is no display (" << why
                << "); use `kelvora run --headless` to run without a window, or `xvfb-run kelvora play` for a virtual one\n";
      return kUsageError;
    }
    const std::filesystem::path dataDir = common.dataDir.empty() ? DefaultDataDir(common) : std::filesystem::path(common.dataDir);
    if (auto problem = DataDirProblem(dataDir)) {
      std::cerr << "kelvora play: " << *problem << "\n";
      return 1;
    }
    if (!window.Open("Kelvora", width_, height_)) return 1;
    // Set before the session is created, so the first scene loads with the real pixel size in
    // place.
    engine::Device::SetScreenSize(window.pixelSize().x, window.pixelSize().y);

    std::optional<frontend::EventPrinter> printer;
    // A script needs the printer even without --events, because its hooks feed the script driver
    // further down.
    if (events_ || !script_.empty()) printer.emplace(std::cout);
    auto desktop = std::make_shared<frontend::DesktopActivity>(adsFail_);
    SessionOptions options;
    options.common = common;
    options.launchUrls = true;
    options.scene = scene_;
    options.level = ParseLevel(level_);
    // Every activity call is printed either way: with its frame among the events, or on its own.
    options.activityObject = printer ? printer->Wrap(desktop) : std::make_shared<engine::LoggingActivity>(desktop, std::cout);
    Session session(options);
    if (!session.started()) return 1;

    engine::ui::PointerRoute::Attach(session.runtime());
    frontend::InputMapper mapper;
    mapper.SetSizes(window.windowSize(), window.pixelSize());
    std::optional<frontend::AutoPlayer> player;
    if (autoplay_) player.emplace();
    if (printer && player) printer->onEvent = [&](const std::string& e) { player->OnEvent(e); };
    else if (player) {
      // The player needs to hear of level ends even when nothing is printed.
      quiet_.emplace(null_);
      quiet_->onEvent = [&](const std::string& e) { player->OnEvent(e); };
    }

    render::Renderer renderer(window.renderer());
    renderer.AddOverlay(desktop.get());
    frontend::AudioDevice audio;
    if (!mute_) audio.Open();

    std::vector<std::string> pending;  // screenshots asked for by the game (its developer key)
    // The hook only queues the path; the Render stage writes the file once the frame is drawn. It
    // refers to a local variable, so it must be cleared before Run returns.
    engine::Device::SetScreenshotHook([&](const std::string& path) {
      pending.push_back(path);
      return true;
    });
    bool shotTaken = false;
    int status = 0;
    const auto capture = [&](const std::string& file) {
      const engine::Texture t = render::ReadPixels(window.renderer());
      if (t.width == 0 || !engine::Images::WritePng(t, file)) status = 1;
      else engine::Log::Info("screenshot " + file);
    };
    session.runtime().AddStage(engine::FrameStage::Render, [&] {
      renderer.DrawFrame();
      // shotTaken is shared with the last-frame capture in runFrame, so the file is written once
      // even when --at-frame names the last frame.
      if (!screenshot_.empty() && !shotTaken && engine::Time::frameCount == atFrame_) {
        shotTaken = true;
        capture(screenshot_);
      }
      for (const std::string& p : pending) capture(p);
      pending.clear();
    });

    const float step = 1.f / 60.f;
    Uint64 last = SDL_GetPerformanceCounter();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    // A script steps the game by fixed frames, as a headless run does, so both behave alike.
    const bool fixed = player || !script_.empty();
    int frame = 0;
    const auto runFrame = [&]() -> bool {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
          const glm::ivec2 px = window.pixelSize();
          engine::Device::SetScreenSize(px.x, px.y);
          // Window and pixel sizes can differ on high-density displays, so the mapper is given
          // both.
          mapper.SetSizes(window.windowSize(), px);
        }
        mapper.Handle(e);
      }
      // Tested after the queue is drained and before the step: a frame in which the player quits
      // is neither played nor counted.
      if (mapper.quitRequested()) return false;
      const Uint64 now = SDL_GetPerformanceCounter();
      // Measures from the same point of the previous call, so the delay at the end of that frame
      // is included.
      const float real = static_cast<float>(static_cast<double>(now - last) / ticks);
      last = now;
      if (player) player->BeforeFrame(step);
      // The tick comes before SetBlocked so that the block follows the video's state in this same
      // frame, and both come before the step.
      desktop->Tick(fixed ? step : real);
      engine::ui::PointerRoute::SetBlocked(desktop->videoPlaying());
      session.Step(fixed ? step : real);
      // frame counts from 0, so with --frames 3 the last one has frame equal to 2.
      const bool lastFrame = script_.empty() && frames_ > 0 && frame + 1 == frames_;
      if (lastFrame && !screenshot_.empty() && !shotTaken) {
        shotTaken = true;
        capture(screenshot_);
      }
      // Presenting follows the captures because SDL leaves the back buffer undefined once it has
      // been presented.
      SDL_RenderPresent(window.renderer());
      // Without vsync (software, virtual displays) keep to about 60 frames a second.
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks;
      // The time spent includes the present call, so a wait for vsync shortens the delay. If 4 ms
      // are spent, 12.67 ms remain, cut to a 12 ms delay.
      if (spent < step) SDL_Delay(static_cast<Uint32>((step - spent) * 1000.0));
      ++frame;
      return true;
    };
    if (!script_.empty()) {
      script::ScriptDriver driver(script_, std::cout, std::cerr);
      if (!driver.Load()) status = 1;
      else {
        // printer is set because script_ is not empty, and no automatic player loses its hook
        // here, since --script excludes --autoplay.
        printer->onEvent = [&](const std::string& e) { driver.OnEvent(e); };
        printer->onCall = [&](const std::string& m) { driver.OnCall(m); };
        const auto shoot = [&](const std::string& file) {
          pending.push_back(file);  // written in the next frame's render step
          // status is cleared for one frame so that only this frame's captures decide the result,
          // then put back. A failed picture thus reaches the driver as false and leaves the outer
          // status alone. A quit request gives false too.
          const int before = status;
          status = 0;
          const bool ok = runFrame() && status == 0;
          status = before;
          return ok;
        };
        // The driver's result replaces status as a whole.
        status = driver.Run({runFrame, shoot, step});
      }
    } else {
      // Zero means no limit. The count is tested before runFrame is called, so --frames 3 plays
      // frames 0, 1 and 2 and no fourth.
      while ((frames_ == 0 || frame < frames_) && runFrame()) {
      }
    }
    engine::Device::SetScreenshotHook(nullptr);
    audio.Close();
    // The renderer and other locals declared after session are destroyed before it, so leaving
    // this to the destructor would end the game after they are gone.
    session.Shutdown();
    return status;
  }

 private:
  // A printer that prints nowhere, so that the automatic player hears the events.
  struct NullBuffer : std::streambuf {
    // Returning the character reports it as written, so the stream does not fail although the text
    // is dropped.
    int overflow(int c) override { return c; }
  };
  // Members are built in the order declared: the buffer must come before null_, which points to
  // it, and null_ before quiet_, which prints to it.
  NullBuffer nullBuffer_;
  std::ostream null_{&nullBuffer_};
  std::optional<frontend::EventPrinter> quiet_;
  std::string scene_;
  std::string level_;
  int width_ = 540;
  int height_ = 960;
  bool mute_ = false;
  bool autoplay_ = false;
  bool events_ = false;
  bool adsFail_ = false;
  int frames_ = 0;
  std::string screenshot_;
  std::string script_;
  int atFrame_ = 0;
};

// The initializer registers the command at program start; the PlayCommand itself is built only
// when the function passed here is called.
const bool kRegistered = RegisterCommand("play", "Play the game in a window", [] { return std::make_unique<PlayCommand>(); });

}  // namespace
}  // namespace kelvora::app
