/*
 * Collects the sub-commands that other sources register, builds one command line from them and
 * hands the chosen command its options. RegisterCommand fills the registry before RunCli reads it;
 * RunCli then lets each command declare its options, parses, and returns what the command's Run
 * returns. The validators and ParseLevel turn bad values into messages during the parse, so Run
 * starts only after they pass. One CommonOptions object is shared by all commands, which works
 * because a single sub-command is accepted per call.
 */
#include "app/Cli.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"

namespace kelvora::app {

namespace fs = std::filesystem;

namespace {
struct Entry {
  std::string name, description;
  std::function<std::unique_ptr<Command>()> make;
};
// The list lives inside the function so that it exists on first use. Static initialisers in other
// sources may register commands before the statics of this one are set up.
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

// "~" for the home folder, so the help reads the same for everyone.
std::string Tilde(const fs::path& p) {
  const char* home = std::getenv("HOME");
  const std::string s = p.string();
  // An unset or empty HOME leaves the path as it is; an empty one would otherwise match as a
  // prefix of anything. With HOME=/home/ann, /home/ann/.local becomes ~/.local.
  if (home && *home && s.rfind(home, 0) == 0 && s.size() > std::strlen(home)) return "~" + s.substr(std::strlen(home));
  return s;
}

std::string DefaultDataDirText() {
  // Worked out once, from default options, so the help shows the folder of the default content.
  // The first call also sets the engine's game id, through DefaultDataDir.
  static const std::string text = Tilde(DefaultDataDir(CommonOptions{}));
  return text;
}
}  // namespace

bool RegisterCommand(std::string name, std::string description, std::function<std::unique_ptr<Command>()> make) {
  Registry().push_back({std::move(name), std::move(description), std::move(make)});
  return true;
}

void AddCommonOptions(CLI::App& sub, CommonOptions& c, unsigned which, const std::string& dataDirDefault) {
  // The options write straight into `c` while parsing, so `c` must outlive the parse.
  if (which & kDataDir)
    sub.add_option("--data-dir", c.dataDir,
                   "Data folder (save, preferences, device id); default: " +
                       (dataDirDefault.empty() ? DefaultDataDirText() : dataDirDefault));
  if (which & kContent) sub.add_option("--content", c.content, "Content root folder; default: the shipped content/");
  if (which & kDeviceId) sub.add_option("--device-id", c.deviceId, "Device identifier to use instead of this installation's");
  if (which & kLanguage)
    sub.add_option("--language", c.language, "System language to report, e.g. en or zh-CN")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
              // For a CLI11 validator an empty string means accepted; other text is the error
              // message.
              if (engine::Device::ParseLanguage(v) != engine::SystemLanguage::Unknown) return {};
              return "\"" + v + "\" is not a language this game knows (try en or zh-CN)";
            },
            "", "language"));
  if (which & kSeed) sub.add_option("--seed", c.seed, "Seed of the random generator")->check(WholeNumber(0, INT64_MAX));
  if (which & kAdsHost) sub.add_option("--ads-host", c.adsHost, "Host of the ads-configuration endpoint");
  if (which & kSpreadHost) sub.add_option("--spread-host", c.spreadHost, "Host of the cross-promotion endpoint");
}

CLI::Validator WholeNumber(long long min, long long max) {
  // Either integer maximum counts as "no upper limit" in the wording, though it is still enforced.
  // A range of 1 to 8 reads "from 1 to 8"; 1 to INT32_MAX reads "of at least 1".
  std::string range = max == INT64_MAX || max == INT32_MAX ? "of at least " + std::to_string(min)
                                                           : "from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& v) -> std::string {
        long long n = 0;
        const char* end = v.data() + v.size();
        const auto [at, ec] = std::from_chars(v.data(), end, n);
        // from_chars reports overflow through `ec`, and `at == end` refuses trailing text such as
        // "12x".
        if (ec == std::errc() && at == end && n >= min && n <= max) return {};
        return "\"" + v + "\" is not a whole number " + range;
      },
      "", "whole number");
}

CLI::Validator PositiveSeconds() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        try {
          size_t used = 0;
          const double s = std::stod(v, &used);
          // `used` refuses "5s", which stod would read as 5. NaN fails the first comparison and
          // infinity the second; text that stod throws on falls through to the message below.
          if (used == v.size() && s > 0 && s <= 24 * 60 * 60) return {};
        } catch (const std::exception&) {
        }
        return "\"" + v + "\" is not a number of seconds above 0 (and at most a day)";
      },
      "", "seconds");
}

std::optional<std::pair<int, int>> ParseLevel(const std::string& text) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  int c = 0, l = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto a = std::from_chars(begin, begin + dash, c);
  const auto b = std::from_chars(begin + dash + 1, end, l);
  // "2-3" gives 2 and 3. "-1-2" fails because nothing stands before the first dash, "2-3-4"
  // because the second number stops early, and "2--3" because -3 is below 1.
  if (a.ec != std::errc() || a.ptr != begin + dash || b.ec != std::errc() || b.ptr != end || c < 1 || l < 1) return std::nullopt;
  return std::pair{c, l};
}

CLI::Validator LevelNumber() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        if (ParseLevel(v)) return {};
        return "\"" + v + "\" is not a level: give category and level counted from 1, e.g. 2-3";
      },
      "C-L", "level");
}

std::string ContentRoot(const CommonOptions& c) { return c.content.empty() ? std::string(KELVORA_DEFAULT_CONTENT) : c.content; }

std::string GameIdOf(const fs::path& contentRoot) {
  std::ifstream in(contentRoot / "settings" / "GameSettings.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which is no object,
  // so the fallback id is returned.
  const auto settings = nlohmann::json::parse(in, nullptr, false);
  if (settings.is_object() && settings.contains("gameId") && settings["gameId"].is_string()) {
    const std::string id = settings["gameId"];
    if (!id.empty()) return id;
  }
  return "kelvora";
}

fs::path DefaultDataDir(const CommonOptions& common) {
  // The id must be set before the path is asked for, since the folder is named after it. It stays
  // set for the whole process.
  engine::Paths::SetGameId(GameIdOf(ContentRoot(common)));
  return engine::Paths::DefaultPersistentDataPath();
}

std::optional<std::string> DataDirProblem(const fs::path& dir) {
  const std::string named = "the data folder \"" + dir.string() + "\" cannot be used: ";
  std::error_code ec;
  // A missing folder passes this test and is created below; for an existing one create_directories
  // reports no error.
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return named + "it is not a folder";
  fs::create_directories(dir, ec);
  if (ec) return named + "it cannot be created (" + ec.message() + ")";
  // Permissions alone do not tell (a read-only mount, another owner's folder): try a write.
  const fs::path probe = dir / ".kelvora-write-check";
  bool writable = static_cast<bool>(std::ofstream(probe) << "x");
  fs::remove(probe, ec);
  if (!writable) return named + "nothing can be written in it";
  return std::nullopt;
}

int RunCli(int argc, char** argv) {
  CLI::App cli{"Kelvora: a casual crowd game and the framework under it"};
  cli.set_version_flag("--version", std::string("kelvora ") + KELVORA_VERSION);
  cli.require_subcommand(0, 1);
  CommonOptions common;
  struct Live {
    CLI::App* sub;
    std::unique_ptr<Command> command;
  };
  std::vector<Live> live;
  // Every registered command is made and set up, even those not asked for, because the parser
  // needs their options. `live` keeps them alive, as options may be bound to their members.
  for (auto& e : Registry()) {
    CLI::App* sub = cli.add_subcommand(e.name, e.description);
    auto command = e.make();
    command->Setup(*sub, common);
    live.push_back({sub, std::move(command)});
  }
  // Set after the sub-commands, which would inherit it.
  cli.footer("The player's data (save, preferences) is kept in " + DefaultDataDirText() +
             "; --data-dir chooses another folder. `kelvora <command> --help` lists a command's options.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports help and version as exceptions too; exit() prints them and returns 0.
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help, --version
    // One line, naming the command it was for.
    std::string where = "kelvora";
    for (auto& l : live)
      if (l.sub->parsed()) where += " " + l.sub->get_name();
    // Leftover words without any parsed sub-command mean that the command name itself was not
    // recognised.
    if (where == "kelvora" && dynamic_cast<const CLI::ExtrasError*>(&e)) {
      std::string names;
      for (auto& l : live) names += (names.empty() ? "" : ", ") + l.sub->get_name();
      std::cerr << "kelvora: " << argv[1] << " is not a command; the commands are " << names << " (see kelvora --help)\n";
      return kUsageError;
    }
    std::cerr << where << ": " << e.what() << " (see " << where << " --help)\n";
    return kUsageError;
  }
  // At most one can have been parsed; with none, the help is printed and the exit code is 0.
  for (auto& l : live)
    if (l.sub->parsed()) return l.command->Run(common);
  std::cout << cli.help();
  return 0;
}

}  // namespace kelvora::app
