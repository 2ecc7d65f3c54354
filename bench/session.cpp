// A whole session as a player has it: the game from its launch scene, the whole product walked as
// `kelvora run --headless --autoplay` walks it (every press through the pointer route), with the
// large save present. Every frame is timed; prints the frame-time distribution by scene (median,
// 99th percentile, worst), what the worst frame spent its time on (scene load, save, template
// instantiation, screen open, as the engine's scoped timers count them; drawing in a window), the
// crowd's peak, what a waiting menu costs, and peak memory. Each figure is the median of several
// walks with their spread.
//
//   bench_session [--runs R] [--levels N] [--fresh] [--window]
//     --runs R     walks (default 3)
//     --levels N   only the automatic player through the menu into N levels, one after another
//                  (`run --autoplay --levels N`), in place of the whole product's walk
//     --fresh      a first start (no save) instead of the large save
//     --window     a 540x960 window under SDL's software renderer (run under xvfb-run): every frame
//                  drawn and presented; its work timed with the drawing, its presents apart
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <SDL.h>

#include "LargeRecord.h"
#include "Spread.h"
#include "app/Session.h"
#include "app/frontend/AutoPlayer.h"
#include "app/frontend/DesktopActivity.h"
#include "app/frontend/EventPrinter.h"
#include "app/frontend/Window.h"
#include "app/render/Renderer.h"
#include "app/walk/ProductWalk.h"
#include "engine/base/FrameCost.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Paths.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerRoute.h"
#include "gameplay/crowd/Bot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kelvora::app::frontend::AutoPlayer;

/// What walks the product: told of each frame before it runs and of every framework event.
class Walk {
 public:
  virtual ~Walk() = default;
  virtual void BeforeFrame(float dt) = 0;
  virtual void AfterFrame() {}
  virtual void OnEvent(const std::string& event) = 0;
  virtual bool Done() const = 0;
  virtual std::string What() const = 0;
};

/// The automatic player of `kelvora run --headless --autoplay --levels N`: from the launch scene
/// through the menu into levels, one after another, until N have ended.
class LevelWalk : public Walk {
 public:
  explicit LevelWalk(int levels) : levels_(levels) {}
  void BeforeFrame(float dt) override { player_.BeforeFrame(dt); }
  void OnEvent(const std::string& event) override { player_.OnEvent(event); }
  bool Done() const override { return player_.levelsEnded() >= levels_; }
  std::string What() const override {
    return "menu and " + std::to_string(levels_) + " levels (" + std::to_string(player_.levelsCompleted()) + " won, " +
           std::to_string(player_.levelsFailed()) + " lost, " + std::to_string(player_.taps()) + " taps)";
  }

 private:
  AutoPlayer player_;
  int levels_;
};

/// The whole product as `kelvora run --headless --autoplay` walks it: the menu, levels won and
/// one lost, the end screens, the rewards, the shop, the settings, the promotion view.
class WholeWalk : public Walk {
 public:
  void BeforeFrame(float dt) override { walk_.BeforeFrame(dt); }
  void AfterFrame() override { walk_.AfterFrame(); }
  void OnEvent(const std::string& event) override { walk_.OnEvent(event); }
  bool Done() const override { return walk_.done(); }
  std::string What() const override {
    return "the whole product (" + std::to_string(walk_.levelsCompleted()) + " levels won, " + std::to_string(walk_.levelsFailed()) +
           " lost, " + std::to_string(walk_.screens().size()) + " screens opened, " + std::to_string(walk_.errors()) + " errors)";
  }

 private:
  kelvora::app::walk::ProductWalk walk_;
};

long ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}

// Kilobytes of a "VmHWM:"-style line of /proc/self/status.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

struct Frame {
  std::string scene;
  double ms;  // the frame's work: in a window, with its drawing but without the present
  std::array<int64_t, engine::FrameCosts::kKinds> costs;
  int bots;
  double drawMs = 0;
  double cpuMs = 0;  // of this thread: what is left of a long frame once waits (the disk, other processes) are out
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::min<double>(static_cast<double>(v.size() - 1), p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// What the worst frame spent its time on: the largest of the timed kinds when they make up most
// of the frame, else the frame's own updates; then the other kinds over 0.1 ms.
std::string Cause(const Frame& f) {
  int64_t sum = 0;
  std::vector<std::pair<int64_t, std::string>> parts;
  for (size_t k = 0; k < f.costs.size(); ++k) {
    sum += f.costs[k];
    parts.emplace_back(f.costs[k], engine::CostName(static_cast<engine::Cost>(k)));
  }
  parts.emplace_back(static_cast<int64_t>(f.drawMs * 1e6), "drawing");
  parts.emplace_back(static_cast<int64_t>((f.ms - f.drawMs) * 1e6) - sum, "updates");
  std::sort(parts.begin(), parts.end(), std::greater<>());
  std::string s;
  char buf[96];
  for (const auto& [ns, name] : parts)
    if (ns > 100000 || s.empty()) {
      std::snprintf(buf, sizeof buf, "%s%s %.2f ms", s.empty() ? "" : ", ", name.c_str(), static_cast<double>(ns) / 1e6);
      s += buf;
    }
  return s;
}

struct Options {
  int runs = 3;
  int levels = 0;  // 0: the whole product
  bool fresh = false;
  bool window = false;
};

struct SceneFigures {
  int frames = 0;
  double median = 0, p99 = 0, worst = 0;
  std::string cause;
};

struct WalkFigures {
  std::map<std::string, SceneFigures> scenes;  // "all" holds every frame
  double peakP99 = 0;                          // the level's frames with the crowd near its peak
  int peakBots = 0, peakFrames = 0;
  double idleCpuUs = 0;                        // the menu only waiting, per frame
  long peakKb = 0;
  int over8 = 0, over16 = 0, frames = 0;
  double worstCpuMs = 0;
  int dropped = 0;       // in a window: presents more than 1.5 frames after the one before
  double presentMs = 0;  // in a window: the median present
  std::string renderer;  // in a window: SDL's renderer
  std::string what;
};

bool WalkOnce(const Options& o, const fs::path& dir, WalkFigures& out) {
  NullBuffer nowhere;
  std::ostream quiet(&nowhere);
  kelvora::app::frontend::EventPrinter printer(quiet);  // the player hears the events; none are shown
  // Made first, so that its count of error lines holds the start-up's too.
  std::unique_ptr<Walk> walk;
  if (o.levels > 0) walk = std::make_unique<LevelWalk>(o.levels);
  else walk = std::make_unique<WholeWalk>();
  kelvora::app::SessionOptions options = BenchSession(dir, true);
  // The desktop simulator plays the rewarded videos that the walk takes, as `run` has it do.
  auto desktop = std::make_shared<kelvora::app::frontend::DesktopActivity>();
  options.activityObject = printer.Wrap(desktop);
  std::optional<kelvora::app::frontend::Window> window;
  std::unique_ptr<kelvora::app::render::Renderer> renderer;
  double drawMs = 0;
  std::vector<double> presents;
  Clock::time_point lastPresent{};
  if (o.window) {
    window.emplace();
    if (!window->Open("Kelvora session", 540, 960)) return false;
    engine::Device::SetScreenSize(window->pixelSize().x, window->pixelSize().y);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(window->renderer(), &info) == 0) out.renderer = info.name;
  } else {
    engine::Device::SetScreenSize(540, 960);
  }
  kelvora::app::Session session(options);
  if (!session.started()) return false;
  engine::ui::PointerRoute::Attach(session.runtime());
  if (window) {
    renderer = std::make_unique<kelvora::app::render::Renderer>(window->renderer());
    renderer->AddOverlay(desktop.get());
    session.runtime().AddStage(engine::FrameStage::Render, [&] {
      const auto t = Clock::now();
      renderer->DrawFrame();
      drawMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    });
  }
  printer.onEvent = [&](const std::string& e) { walk->OnEvent(e); };
  engine::Http& http = engine::Http::Of(session.runtime());
  auto& scenes = session.runtime().scenes();
  const float step = 1.f / 60.f;

  std::vector<Frame> frames;
  frames.reserve(20000);
  const auto frame = [&](bool walking) {
    if (http.pending() > 0) http.Wait(10);  // lets a loopback answer land, as `run` does
    if (walking) walk->BeforeFrame(step);
    desktop->Tick(step);
    engine::ui::PointerRoute::SetBlocked(desktop->videoPlaying());
    engine::FrameCosts::Current().Clear();
    Frame f{scenes.activeSceneName(), 0, {}, 0};
    const long c0 = ThreadCpuNs();
    const auto t0 = Clock::now();
    session.Step();
    f.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    f.cpuMs = static_cast<double>(ThreadCpuNs() - c0) / 1e6;
    if (walking) walk->AfterFrame();
    if (window) {
      f.drawMs = drawMs;
      const auto p0 = Clock::now();
      SDL_RenderPresent(window->renderer());
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      const auto p1 = Clock::now();
      presents.push_back(std::chrono::duration<double, std::milli>(p1 - p0).count());
      if (lastPresent != Clock::time_point{} && p1 - lastPresent > std::chrono::microseconds(25000)) ++out.dropped;
      lastPresent = p1;
    }
    f.costs = engine::FrameCosts::Current().ns;
    if (f.scene == "Game") f.bots = static_cast<int>(engine::GameObject::FindObjectsOfType<Bot>().size());
    frames.push_back(std::move(f));
  };

  // The launch scene leads to the menu by itself; there the menu waits, untouched, once its
  // opening animations are over, before the walk begins.
  int guard = 0;
  while (scenes.activeSceneName() != "Main" && ++guard < 2000) frame(false);
  for (int i = 0; i < 180; ++i) frame(false);
  const int idleFrames = 600;
  const long cpu0 = ThreadCpuNs();
  for (int i = 0; i < idleFrames; ++i) frame(false);
  out.idleCpuUs = static_cast<double>(ThreadCpuNs() - cpu0) / idleFrames / 1e3;
  guard = 0;
  while (!walk->Done() && ++guard < 60 * 60 * 20) frame(true);
  out.what = walk->What();
  session.Shutdown();
  out.peakKb = StatusKb("VmHWM:");
  if (!walk->Done()) return false;

  std::map<std::string, std::vector<const Frame*>> byScene;
  for (const Frame& f : frames) {
    byScene[f.scene].push_back(&f);
    byScene["all"].push_back(&f);
    out.peakBots = std::max(out.peakBots, f.bots);
    out.over8 += f.ms > 8;
    out.worstCpuMs = std::max(out.worstCpuMs, f.cpuMs);
    out.over16 += f.ms > 1000.0 / 60;
  }
  out.frames = static_cast<int>(frames.size());
  out.presentMs = Percentile(presents, 0.5);
  for (auto& [name, list] : byScene) {
    std::vector<double> ms;
    const Frame* worst = list.front();
    for (const Frame* f : list) {
      ms.push_back(f->ms);
      if (f->ms > worst->ms) worst = f;
    }
    out.scenes[name] = {static_cast<int>(list.size()), Percentile(ms, 0.5), Percentile(ms, 0.99), worst->ms, Cause(*worst)};
  }
  std::vector<double> peak;
  for (const Frame& f : frames)
    if (f.scene == "Game" && f.bots * 10 >= out.peakBots * 8 && out.peakBots > 0) peak.push_back(f.ms);
  out.peakFrames = static_cast<int>(peak.size());
  out.peakP99 = Percentile(peak, 0.99);
  return true;
}

std::string Show(const Spread& s, const char* format) {
  char a[32], b[32], c[32];
  std::snprintf(a, sizeof a, format, s.median);
  std::snprintf(b, sizeof b, format, s.min);
  std::snprintf(c, sizeof c, format, s.max);
  return std::string(a) + " (" + b + ".." + c + ")";
}
const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) o.runs = std::atoi(argv[++i]);
    else if (a == "--levels" && i + 1 < argc) o.levels = std::atoi(argv[++i]);
    else if (a == "--fresh") o.fresh = true;
    else if (a == "--window") o.window = true;
    else {
      std::fprintf(stderr, "usage: bench_session [--runs R] [--levels N] [--fresh] [--window]\n");
      return 2;
    }
  }
  if (o.runs < 1 || o.levels < 0) return 2;
  if (o.window) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The window's pixels go to the display as they are (X shared memory), not through an OpenGL
    // texture that a software GL would draw again.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  } else {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  const long startKb = StatusKb("VmRSS:");
  const fs::path root = fs::temp_directory_path() / ("kelvora-bench-session-" + std::to_string(getpid()));
  std::vector<WalkFigures> walks;
  for (int r = 0; r < o.runs; ++r) {
    const fs::path dir = root / std::to_string(r);
    fs::create_directories(dir);
    if (!o.fresh && !WriteLargeSave(dir)) {
      std::fprintf(stderr, "bench_session: the large save could not be made\n");
      return 1;
    }
    WalkFigures w;
    if (!WalkOnce(o, dir, w)) {
      std::fprintf(stderr, "bench_session: walk %d did not finish (%s)\n", r + 1, w.what.c_str());
      return 1;
    }
    walks.push_back(std::move(w));
  }
  std::error_code ec;
  fs::remove_all(root, ec);

  std::printf("%s walk%s, %s, %s; %d walks: median (fastest..slowest walk)\n", o.window ? ("window (SDL renderer \"" + walks.front().renderer + "\", 540x960)").c_str() : "headless",
              "", walks.front().what.c_str(), o.fresh ? "first start" : "large save (10,000 prefs, 1,000 items)", o.runs);
  std::printf("%-8s %7s %22s %22s %22s  worst frame's cause (first walk)\n", "scene", "frames", "median ms", "p99 ms", "worst ms");
  for (const auto& [name, first] : walks.front().scenes) {
    std::vector<double> med, p99, worst;
    for (const auto& w : walks)
      if (auto it = w.scenes.find(name); it != w.scenes.end()) {
        med.push_back(it->second.median);
        p99.push_back(it->second.p99);
        worst.push_back(it->second.worst);
      }
    std::printf("%-8s %7d %22s %22s %22s  %s\n", name.c_str(), first.frames, Show(SpreadOf(med), "%.3f").c_str(),
                Show(SpreadOf(p99), "%.3f").c_str(), Show(SpreadOf(worst), "%.2f").c_str(), first.cause.c_str());
  }
  std::vector<double> peakP99, idle, mem, over8, worstAll, over16, dropped, present, worstCpu;
  for (const auto& w : walks) {
    peakP99.push_back(w.peakP99);
    idle.push_back(w.idleCpuUs);
    mem.push_back(static_cast<double>(w.peakKb) / 1024);
    over8.push_back(w.over8);
    over16.push_back(w.over16);
    dropped.push_back(w.dropped);
    worstCpu.push_back(w.worstCpuMs);
    present.push_back(w.presentMs);
    worstAll.push_back(w.scenes.at("all").worst);
  }
  const Spread peak = SpreadOf(peakP99), idleS = SpreadOf(idle), memS = SpreadOf(mem), worstS = SpreadOf(worstAll);
  const Spread over8S = SpreadOf(over8), over16S = SpreadOf(over16), droppedS = SpreadOf(dropped);
  if (o.window) {
    // The headless goals do not hold here: the frame's work includes drawing every pixel.
    std::printf("frames whose work (update and drawing) is over 1/60 s: %s of %d; worst %s ms\n", Show(over16S, "%.0f").c_str(),
                walks.front().frames, Show(worstS, "%.2f").c_str());
    std::printf("presents later than 1.5 frames after the last (dropped frames): %s; present median %s ms; 60 fps held: %s\n",
                Show(droppedS, "%.0f").c_str(), Show(SpreadOf(present), "%.2f").c_str(), Verdict(over16S.median == 0));
    std::printf("peak memory (resident, whole process, with the window): %s MB\n", Show(memS, "%.1f").c_str());
    return 0;
  }
  std::printf("level p99 with the crowd near its peak (%d bots, %d frames): %s ms, goal < 2 ms: %s\n", walks.front().peakBots,
              walks.front().peakFrames, Show(peak, "%.3f").c_str(), Verdict(peak.median < 2));
  std::printf("worst frame of the walk: %s ms, frames over 8 ms: %s, goal none: %s\n", Show(worstS, "%.2f").c_str(),
              Show(over8S, "%.0f").c_str(), Verdict(over8S.median == 0));
  std::printf("  the most CPU time one frame took: %s ms (the rest of a long frame is waiting: on the disk, or for the CPU while other processes run)\n",
              Show(SpreadOf(worstCpu), "%.2f").c_str());
  std::printf("menu only waiting: %s us CPU a frame, goal < 50 us: %s\n", Show(idleS, "%.1f").c_str(), Verdict(idleS.median < 50));
  std::printf("peak memory (resident, whole process): %s MB (%.1f MB before the session), goal < 40 MB: %s\n",
              Show(memS, "%.1f").c_str(), static_cast<double>(startKb) / 1024, Verdict(memS.median < 40));
  return 0;
}
