#pragma once

namespace kelvora::app {

/// The `kelvora` command line: parses the arguments and runs the sub-command.
int RunCli(int argc, char** argv);

}  // namespace kelvora::app
