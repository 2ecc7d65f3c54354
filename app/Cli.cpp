#include "app/Cli.h"

#include <iostream>

#include <CLI/CLI.hpp>

namespace kelvora::app {

int RunCli(int argc, char** argv) {
  CLI::App cli{"Kelvora: a casual crowd game and the framework under it"};
  cli.set_version_flag("--version", std::string("kelvora ") + KELVORA_VERSION);
  cli.require_subcommand(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (cli.get_subcommands().empty()) {
    std::cout << cli.help();
    return 0;
  }
  return 0;
}

}  // namespace kelvora::app
