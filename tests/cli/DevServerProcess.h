#pragma once
// `kelvora devserver` in its own process on a free loopback port, for the command-line tests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace cli_test {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class DevServerProcess {
 public:
  DevServerProcess() = default;
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;
  ~DevServerProcess() { Stop(); }

  /// Serves `root`, its output going to `log`; returns the port it took, or 0 when it did not
  /// come up within ten seconds.
  int Start(const std::filesystem::path& root, const std::filesystem::path& log) {
    log_ = log;
    const std::string out = log.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {KELVORA_BINARY, "devserver", "--port", "0", "--root", root.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, KELVORA_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = 0;
      return 0;
    }
    // The first line names the port it took.
    const std::string marker = "on http://127.0.0.1:";
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
      const std::string text = ReadAll(log);
      if (auto at = text.find(marker); at != std::string::npos && text.find('\n', at) != std::string::npos)
        port_ = std::stoi(text.substr(at + marker.size()));
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return port_;
  }

  /// Ends it with SIGTERM; returns its exit status (-1 when it did not exit normally or never ran).
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int port() const { return port_; }
  /// What it printed so far.
  std::string Log() const { return ReadAll(log_); }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::filesystem::path log_;
};

}  // namespace cli_test
