#include "app/Cli.h"
#include "app/Command.h"

// The whole `kelvora` command line (play, run, check, ...), with this game's content by default.
int main(int argc, char** argv) {
  kelvora::app::SetDefaultContentRoot(TINYGAME_CONTENT);
  return kelvora::app::RunCli(argc, argv);
}
