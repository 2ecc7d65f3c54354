#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace CLI {
class App;
class Validator;
}  // namespace CLI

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

/// The common options, to pick those that mean something to a sub-command.
enum CommonOption : unsigned {
  kDataDir = 1u << 0,
  kContent = 1u << 1,
  kDeviceId = 1u << 2,
  kLanguage = 1u << 3,
  kSeed = 1u << 4,
  kAdsHost = 1u << 5,
  kSpreadHost = 1u << 6,
  kAllCommon = (1u << 7) - 1,
};

/// Adds the common options in `which` (--data-dir, --content, --device-id, --language, --seed,
/// --ads-host, --spread-host) to a sub-command. `dataDirDefault` words the data folder's default
/// in the help; empty means the player's own folder.
void AddCommonOptions(CLI::App& sub, CommonOptions& common, unsigned which = kAllCommon,
                      const std::string& dataDirDefault = "");

/// Exit code of a command line that cannot be run as given (bad option, no display).
constexpr int kUsageError = 2;

/// A whole number from `min` to `max`; the message names the range, never a huge limit.
CLI::Validator WholeNumber(long long min, long long max);
/// A number of seconds above zero.
CLI::Validator PositiveSeconds();
/// "C-L": category and level, both counted from 1.
CLI::Validator LevelNumber();

/// Parses "C-L" into category and level counted from 1; none when it is not of that form.
std::optional<std::pair<int, int>> ParseLevel(const std::string& text);

/// The content root to use: the option's value, else the source tree's content/.
std::string ContentRoot(const CommonOptions& common);

/// The game id of the content's settings (`gameId` of settings/GameSettings.json); it names
/// the player's data folder. "kelvora" when the settings do not say.
std::string GameIdOf(const std::filesystem::path& contentRoot);

/// The data folder used when --data-dir is not given: the game id's folder under the XDG data
/// home (`~/.local/share/kelvora/<game id>`).
std::filesystem::path DefaultDataDir(const CommonOptions& common);

/// Why `dir` cannot be the data folder (a file, not creatable, nothing can be written), or none.
/// Creates the folder when it is missing.
std::optional<std::string> DataDirProblem(const std::filesystem::path& dir);

}  // namespace kelvora::app
