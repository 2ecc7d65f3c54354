#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/Command.h"
#include "engine/content/Check.h"

namespace kelvora::app {
namespace {

/// `kelvora check [content-dir]`: one line per content problem on stdout; exit 1 when there is any.
class CheckCommand : public Command {
 public:
  void Setup(CLI::App& sub, CommonOptions& common) override {
    AddCommonOptions(sub, common, kContent);
    sub.add_option("content-dir", dir_, "Content folder to check (default: --content, else the shipped content)");
  }

  int Run(const CommonOptions& common) override {
    const std::filesystem::path root = dir_.empty() ? ContentRoot(common) : dir_;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
      std::cerr << "kelvora check: " << root.string() << " is not a folder\n";
      return 1;
    }
    const auto problems = engine::CheckContent(root);
    for (const auto& p : problems) std::cout << p.ToString() << "\n";
    std::cout.flush();
    std::cerr << "checked " << root.string() << ": "
              << (problems.empty() ? std::string("no problems") : std::to_string(problems.size()) + " problem(s)") << "\n";
    return problems.empty() ? 0 : 1;
  }

 private:
  std::string dir_;
};

const bool kRegistered = RegisterCommand("check", "Load every content file and report what does not resolve",
                                         [] { return std::make_unique<CheckCommand>(); });

}  // namespace
}  // namespace kelvora::app
