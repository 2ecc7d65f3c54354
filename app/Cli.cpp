#include "app/Cli.h"

#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/Command.h"

namespace kelvora::app {

namespace {
struct Entry {
  std::string name, description;
  std::function<std::unique_ptr<Command>()> make;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

bool RegisterCommand(std::string name, std::string description, std::function<std::unique_ptr<Command>()> make) {
  Registry().push_back({std::move(name), std::move(description), std::move(make)});
  return true;
}

void AddCommonOptions(CLI::App& sub, CommonOptions& c) {
  sub.add_option("--data-dir", c.dataDir, "Persistent data folder (saves, preferences)");
  sub.add_option("--content", c.content, "Content root folder");
  sub.add_option("--device-id", c.deviceId, "Device identifier to use instead of this installation's");
  sub.add_option("--language", c.language, "System language to report, e.g. en or zh-CN");
  sub.add_option("--seed", c.seed, "Seed of the random generator");
  sub.add_option("--ads-host", c.adsHost, "Host of the ads-configuration endpoint");
  sub.add_option("--spread-host", c.spreadHost, "Host of the cross-promotion endpoint");
}

std::string ContentRoot(const CommonOptions& c) { return c.content.empty() ? std::string(KELVORA_DEFAULT_CONTENT) : c.content; }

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
  for (auto& e : Registry()) {
    CLI::App* sub = cli.add_subcommand(e.name, e.description);
    auto command = e.make();
    command->Setup(*sub, common);
    live.push_back({sub, std::move(command)});
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  for (auto& l : live)
    if (l.sub->parsed()) return l.command->Run(common);
  std::cout << cli.help();
  return 0;
}

}  // namespace kelvora::app
