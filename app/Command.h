#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace kelvora::app {

/// Options every sub-command understands.
struct CommonOptions {
  std::string dataDir;
  std::string content;  // content root; the source tree's content/ by default
  std::string deviceId;
  std::string language;
  std::string adsHost;
  std::string spreadHost;
  uint64_t seed = 1;
};

/// A sub-command of `kelvora`: declares its options, then runs and returns the exit code.
class Command {
 public:
  virtual ~Command() = default;
  virtual void Setup(CLI::App& sub, CommonOptions& common) = 0;
  virtual int Run(const CommonOptions& common) = 0;
};

/// Registers a sub-command from its own source file:
///   static const bool kRegistered = RegisterCommand("check", "Load all content", [] { return std::make_unique<Check>(); });
bool RegisterCommand(std::string name, std::string description, std::function<std::unique_ptr<Command>()> make);

/// Adds the common options (--data-dir, --content, --device-id, --language, --seed, --ads-host,
/// --spread-host) to a sub-command.
void AddCommonOptions(CLI::App& sub, CommonOptions& common);

/// The content root to use: the option's value, else the source tree's content/.
std::string ContentRoot(const CommonOptions& common);

}  // namespace kelvora::app
