#pragma once
// Runs the shipped executable as a user does, for the command-line tests.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvora::testing {

struct Output {
  std::string out, err;
  int code = -1;
};

/// Runs the executable with `env` before it (e.g. "env -u DISPLAY"); stdout and stderr apart,
/// stderr by way of a file in `scratch`.
inline Output Kelvora(const std::string& args, const std::filesystem::path& scratch, const std::string& env = "") {
  const std::filesystem::path errFile = scratch / "stderr.txt";
  const std::string command = env + " " + std::string(KELVORA_BINARY) + " " + args + " 2>" + errFile.string();
  Output result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) result.out.append(buf.data(), n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  result.err = text.str();
  return result;
}

}  // namespace kelvora::testing
