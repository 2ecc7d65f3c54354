/*
 * Checks a content folder in one of two ways. Run settles which folder is meant, then either
 * prints what CheckContent finds or, with --levels, hands over to RunLevels, which has the levels
 * played and can write a chart of the verdicts. Findings go to stdout, while summaries and errors
 * go to stderr, so the findings can be piped on their own. Both ways return 0 only when nothing
 * was found wrong.
 */
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "app/LevelCheck.h"
#include "engine/content/Check.h"

namespace kelvora::app {
namespace {

/// `kelvora check [content-dir]`: one line per content problem on stdout; exit 1 when there is any.
/// With --levels every level is played instead, by the automatic player and by an idle one.
class CheckCommand : public Command {
 public:
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common, kContent | kSeed);
    sub.add_option("content-dir", dir_, "Content folder to check (default: --content, else the shipped content)");
    // Kept in a variable because the three options below need it: giving one of them without
    // --levels is a parse error.
    auto* levels = sub.add_flag("--levels", levels_,
                                "Play every level headless, by the automatic player (must win) and by an idle one "
                                "(must lose), 120 s of game time each");
    sub.add_option("--seeds", levelOptions_.seeds,
                   "With --levels: plays per player and level, seeded from --seed upwards; default: 5")
        ->needs(levels)
        ->check(WholeNumber(1, 1000));
    sub.add_option("--jobs", levelOptions_.jobs,
                   "With --levels: plays at once, each in a process of its own; default: the processors there are")
        ->needs(levels)
        ->check(WholeNumber(1, 256));
    sub.add_option("--report", report_,
                   "With --levels: also draw the difficulty chart of the levels as an SVG picture into this file")
        ->needs(levels);
  }

  int Run(const CommonOptions& common) override {
    const std::filesystem::path root = dir_.empty() ? ContentRoot(common) : dir_;
    std::error_code ec;
    // The error_code overload does not throw, so a missing or unreadable path ends in the message
    // below.
    if (!std::filesystem::is_directory(root, ec)) {
      std::cerr << "kelvora check: " << root.string() << " is not a folder\n";
      return 1;
    }
    if (levels_) return RunLevels(root, common);
    const auto problems = engine::CheckContent(root);
    for (const auto& p : problems) std::cout << p.ToString() << "\n";
    std::cout.flush();
    std::cerr << "checked " << root.string() << ": "
              << (problems.empty() ? std::string("no problems") : std::to_string(problems.size()) + " problem(s)") << "\n";
    return problems.empty() ? 0 : 1;
  }

 private:
  /// Processors this process may run on.
  static int Processors() {
    cpu_set_t set;
    // Counts the processors in the affinity mask, not those of the machine: a process bound to 2
    // of 8 gets 2. A failed call falls back to one.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
  }

  int RunLevels(const std::filesystem::path& root, const CommonOptions& common) {
    // The report's file is opened first: a path that cannot be written fails before the plays.
    std::ofstream report;
    if (!report_.empty()) {
      // An existing report is emptied here, before the plays, and stays empty if they do not
      // finish.
      report.open(report_, std::ios::binary | std::ios::trunc);
      if (!report) {
        std::cerr << "kelvora check: cannot write the report to " << report_ << ": " << std::strerror(errno) << "\n";
        return 1;
      }
    }
    LevelCheckOptions options = levelOptions_;
    // The option accepts 1 to 256, so 0 can only mean that --jobs was not given.
    if (options.jobs == 0) options.jobs = Processors();
    const auto verdicts = CheckLevels(root, common, options);
    int failing = 0;
    for (const LevelVerdict& v : verdicts)
      std::cout << "level " << v.category << "-" << v.level << " (" << v.file << "): automatic "
                << Describe(v.automatic, v.seeds) << ", idle " << Describe(v.idle, v.seeds) << "\n";
    // A second pass puts the problems after the full list of results. Each level adds at most one
    // to failing.
    for (const LevelVerdict& v : verdicts)
      if (!v.problem.empty()) {
        std::cout << v.file << ": " << v.problem << "\n";
        ++failing;
      }
    std::cout.flush();
    if (report.is_open()) {
      report << DifficultyChart(verdicts, options.limit);
      // Closing flushes what is still buffered, so a late write error, such as a full disk, shows
      // in the test that follows.
      report.close();
      if (!report) {
        std::cerr << "kelvora check: cannot write the report to " << report_ << "\n";
        return 1;
      }
      std::cerr << "difficulty chart written to " << report_ << "\n";
    }
    std::cerr << "played " << verdicts.size() << " level(s) of " << root.string() << ": "
              << (failing ? std::to_string(failing) + " unfair" : std::string("all fair")) << "\n";
    // An empty list of verdicts also gives 1, so a folder where no level was played does not pass.
    return verdicts.empty() || failing ? 1 : 0;
  }

  std::string dir_;
  bool levels_ = false;
  std::string report_;
  LevelCheckOptions levelOptions_{.limit = 120.f, .seeds = 5, .jobs = 0};  // jobs 0: one per processor
};

const bool kRegistered = RegisterCommand("check", "Load every content file and report what does not resolve",
                                         [] { return std::make_unique<CheckCommand>(); });

}  // namespace
}  // namespace kelvora::app
