#include <filesystem>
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
    AddCommonOptions(sub, common, kContent);
    sub.add_option("content-dir", dir_, "Content folder to check (default: --content, else the shipped content)");
    sub.add_flag("--levels", levels_,
                 "Play every level headless, by the automatic player (must win) and by an idle one (must lose), "
                 "120 s of game time each");
  }

  int Run(const CommonOptions& common) override {
    const std::filesystem::path root = dir_.empty() ? ContentRoot(common) : dir_;
    std::error_code ec;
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
  static int RunLevels(const std::filesystem::path& root, const CommonOptions& common) {
    const auto verdicts = CheckLevels(root, common);
    int failing = 0;
    for (const LevelVerdict& v : verdicts)
      std::cout << "level " << v.category << "-" << v.level << " (" << v.file << "): automatic " << Describe(v.automatic)
                << ", idle " << Describe(v.idle) << "\n";
    for (const LevelVerdict& v : verdicts)
      if (!v.problem.empty()) {
        std::cout << v.file << ": " << v.problem << "\n";
        ++failing;
      }
    std::cout.flush();
    std::cerr << "played " << verdicts.size() << " level(s) of " << root.string() << ": "
              << (failing ? std::to_string(failing) + " unfair" : std::string("all fair")) << "\n";
    return verdicts.empty() || failing ? 1 : 0;
  }

  std::string dir_;
  bool levels_ = false;
};

const bool kRegistered = RegisterCommand("check", "Load every content file and report what does not resolve",
                                         [] { return std::make_unique<CheckCommand>(); });

}  // namespace
}  // namespace kelvora::app
