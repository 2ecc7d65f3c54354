#pragma once
// A real HTTP server on 127.0.0.1 and a free port, for the length of one test. Routes go on
// `server` before Start(); handlers that block use Hold() and are let go by Release().
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kelvora::testing {

/// Binds `server` to a free port on 127.0.0.1 and runs it on `thread`; returns the port.
inline int StartOnFreePort(httplib::Server& server, std::thread& thread) {
  const int port = server.bind_to_any_port("127.0.0.1");
  thread = std::thread([&server] { server.listen_after_bind(); });
  // A stop() before the loop runs would be lost and the join would wait forever.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

class LoopbackServer {
 public:
  struct Seen {
    std::string method, target, version, body;
    httplib::Headers headers;
    std::string Header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
  };

  httplib::Server server;

  void Start() { port_ = StartOnFreePort(server, thread_); }
  ~LoopbackServer() {
    ReleaseAll();
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.target, req.version, req.body, req.headers});
    changed_.notify_all();
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  /// Blocks a handler until `key` is released (or ten seconds pass).
  void Hold(const std::string& key) {
    std::unique_lock lock(mutex_);
    ++holding_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return all_ || released_.count(key) > 0; });
  }
  int holding() {
    std::lock_guard lock(mutex_);
    return holding_;
  }
  void Release(const std::string& key) {
    std::lock_guard lock(mutex_);
    released_.insert(key);
    changed_.notify_all();
  }
  void ReleaseAll() {
    std::lock_guard lock(mutex_);
    all_ = true;
    changed_.notify_all();
  }

 private:
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Seen> seen_;
  std::set<std::string> released_;
  int holding_ = 0;
  bool all_ = false;
};

/// A port that nothing listens on: bound once to learn a free number, then closed.
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace kelvora::testing
