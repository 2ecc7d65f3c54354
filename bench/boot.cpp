// Start-up: from process start to the end of the main menu's first frame, headless, with a large
// save present (10,000 prefs, 1,000 items, 100 achievements, written by the game's own saver).
// Each run is a fresh process of this program, timed by the parent from just before the spawn to
// the child's word that the frame has ended, so the loader, the static registrations, the content
// and the save all count. Prints the median and the spread of the runs, and the child's own split.
//
//   bench_boot [runs]             the runs (default 15), straight to the menu and through the
//                                 loading screen (its five seconds of game time stepped headless)
//   bench_boot --child DIR FD     one start in DIR; the timings go to the file descriptor FD
//   bench_boot --make-save DIR    only writes the large save into DIR (to profile a child alone:
//                                 valgrind --tool=callgrind bench_boot --child DIR 1)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LargeRecord.h"
#include "Spread.h"
#include "app/Session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();  // as near the process start as static setup gets

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The child: a session as `kelvora run --headless` starts one, stepped until the main menu has
// had its first frame.
int Child(const char* dir, int fd, bool throughLoading) {
  const double beforeMain = MsSince(kStart);
  const auto t0 = Clock::now();
  kelvora::app::Session session(BenchSession(dir, throughLoading));
  if (!session.started()) return 1;
  const double sessionMs = MsSince(t0);
  const auto t1 = Clock::now();
  const int frames = StepToMenu(session, [&] { session.Step(); });
  const double framesMs = MsSince(t1);
  // The process's CPU time so far, the loader's included: what a busy machine's waits leave out.
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
  const std::string line = std::to_string(beforeMain) + " " + std::to_string(sessionMs) + " " + std::to_string(framesMs) + " " +
                           std::to_string(cpuMs) + " " + std::to_string(frames) + (frames > 0 ? " menu\n" : " none\n");
  if (write(fd, line.data(), line.size()) < 0) return 1;
  close(fd);
  session.Shutdown();
  return 0;
}

struct Run {
  double totalMs, beforeMainMs, sessionMs, framesMs, cpuMs;
  int frames;
};

bool Spawn(const char* self, const fs::path& dir, bool throughLoading, Run& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> args{self, "--child", dir.string(), fd};
  if (throughLoading) args.push_back("--through-loading");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return false;
  close(fds[1]);
  char buf[256] = {};
  size_t got = 0;
  while (got < sizeof buf - 1) {
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (std::memchr(buf, '\n', got)) break;
  }
  out.totalMs = MsSince(t0);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  char word[16] = {};
  if (std::sscanf(buf, "%lf %lf %lf %lf %d %15s", &out.beforeMainMs, &out.sessionMs, &out.framesMs, &out.cpuMs, &out.frames, word) != 6)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::string(word) == "menu";
}


bool Report(const char* self, const char* what, const fs::path& dir, bool throughLoading, bool firstStart, int runs, double goalMs) {
  std::vector<double> total, before, session, frames, cpu;
  int frameCount = 0;
  for (int i = 0; i < runs; ++i) {
    Run r{};
    if (firstStart) {
      // A first start each time: the previous run's shutdown has written a save.
      std::error_code ec;
      fs::remove_all(dir, ec);
      fs::create_directories(dir);
    }
    if (!Spawn(self, dir, throughLoading, r)) {
      std::fprintf(stderr, "bench_boot: run %d of \"%s\" did not reach the main menu\n", i + 1, what);
      return false;
    }
    total.push_back(r.totalMs);
    before.push_back(r.beforeMainMs);
    session.push_back(r.sessionMs);
    frames.push_back(r.framesMs);
    cpu.push_back(r.cpuMs);
    frameCount = r.frames;
  }
  const Spread t = SpreadOf(total), b = SpreadOf(before), s = SpreadOf(session), f = SpreadOf(frames), c = SpreadOf(cpu);
  std::printf("%-34s %7.2f ms median (%.2f..%.2f), %d runs%s\n", what, t.median, t.min, t.max, runs,
              goalMs > 0 ? (t.median < goalMs ? ", goal < 50 ms: met" : ", goal < 50 ms: MISSED") : "");
  std::printf("  to main() %.2f ms, session set-up (first scene) %.2f ms, %d frames to the menu's first (save loaded) %.2f ms;\n"
              "  CPU time of the process %.2f ms (%.2f..%.2f)\n",
              b.median, s.median, frameCount, f.median, c.median, c.min, c.max);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-save") == 0) {
    fs::create_directories(argv[2]);
    return WriteLargeSave(argv[2]) ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
    return Child(argv[2], std::atoi(argv[3]), argc >= 5 && std::strcmp(argv[4], "--through-loading") == 0);
  const int runs = argc >= 2 ? std::atoi(argv[1]) : 15;
  if (runs < 1) {
    std::fprintf(stderr, "usage: bench_boot [runs]\n");
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("kelvora-bench-boot-" + std::to_string(getpid()));
  const fs::path large = root / "large", fresh = root / "fresh";
  fs::create_directories(large);
  fs::create_directories(fresh);
  if (!WriteLargeSave(large)) return 1;
  const char* self = "/proc/self/exe";
  char path[4096] = {};
  const ssize_t n = readlink(self, path, sizeof path - 1);
  const std::string exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv[0]);
  std::printf("process start to the end of the main menu's first frame, headless\n");
  bool ok = Report(exe.c_str(), "large save (10,000 prefs, 1,000 items)", large, false, false, runs, 50);
  ok = ok && Report(exe.c_str(), "first start (no save)", fresh, false, true, runs, 0);
  ok = ok && Report(exe.c_str(), "large save, through loading screen", large, true, false, std::max(3, runs / 3), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
  return ok ? 0 : 1;
}
