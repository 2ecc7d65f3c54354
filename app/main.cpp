/*
 * Hands the arguments to RunCli, whose result becomes the exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return kelvora::app::RunCli(argc, argv); }
