// Requests against a loopback server that misbehaves on purpose. Every request must call back
// exactly once, within its limits, and nothing may crash.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Http.h"
#include "engine/testing/NetWorld.h"
#include "support/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Http;
using engine::HttpResponse;

// A raw TCP server on 127.0.0.1: the request path picks how it misbehaves.
class FaultServer {
 public:
  FaultServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~FaultServer() {
    stop_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    ::close(listener_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }
  // Waits for `ms` unless the server stops first; false when it stopped.
  bool Pause(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until)
      if (stop_) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  static void Send(int fd, const std::string& s) { (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  static std::string Head(const std::string& status, const std::string& extra) {
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra + "\r\n";
  }

  void Serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    if (path == "/silent") {
      while (Pause(20)) {
      }
    } else if (path == "/drip") {
      // 50 bytes every 50 ms: slow, but well above a stall limit of 100 bytes a second, so a
      // loaded machine that delays the sender does not make it look stalled.
      Send(fd, Head("200 OK", "Content-Length: 500\r\n"));
      for (char c = '0'; c <= '9' && Pause(50); ++c) Send(fd, std::string(50, c));
    } else if (path == "/reset") {
      Send(fd, Head("200 OK", "Content-Length: 1000\r\n") + std::string(100, 'r'));
      Pause(50);
      linger hard{1, 0};  // close with RST rather than FIN
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else if (path == "/huge") {
      Send(fd, Head("200 OK", "Content-Length: 100000\r\n") + std::string(100000, 'h'));
    } else if (path == "/huge-chunked") {
      // No length announced: the cap must stop it while it streams.
      Send(fd, Head("200 OK", "Transfer-Encoding: chunked\r\n"));
      const std::string chunk = "400\r\n" + std::string(0x400, 'c') + "\r\n";
      for (int i = 0; i < 100 && !stop_; ++i) Send(fd, chunk);
      Send(fd, "0\r\n\r\n");
    } else if (path == "/loop") {
      Send(fd, Head("302 Found", "Location: /loop\r\nContent-Length: 0\r\n"));
    } else if (path == "/utf8") {
      const std::string bad = "{\"key\": \"\xff\xfe\xc3(\xed\xa0\x80\"}";
      Send(fd, Head("200 OK", "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                                 std::to_string(bad.size()) + "\r\n") + bad);
    } else if (path == "/gzip") {
      // Compression is not asked for, so a gzip body is passed on as the bytes it is, never
      // inflated: a small "bomb" stays small.
      const std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\xc1\x01\x0d\x00\x00\x00\xc2\xa0", 19);
      Send(fd, Head("200 OK", "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gz.size()) + "\r\n") + gz);
    } else if (path == "/headers-then-silence") {
      Send(fd, Head("200 OK", "Content-Length: 50\r\n") + "half");
      while (Pause(20)) {
      }
    }
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // only the acceptor adds, and it is joined first
};

std::string DripBody() {
  std::string body;
  for (char c = '0'; c <= '9'; ++c) body += std::string(50, c);
  return body;
}

struct Fault {
  std::string name, url;
  bool fails;
  std::string errorPart;  // in the error of a failure
  std::string body;       // of a success
  double limitSeconds;    // the latest it may call back
};

TEST(HttpFaults, EveryRequestCallsBackOnceWithinItsLimits) {
  FaultServer server;
  engine::testing::World world;
  Http& http = Http::Of(world.runtime());
  auto options = std::make_shared<engine::HttpOptions>();
  options->connectTimeoutMs = 1000;
  // curl averages the speed over the last seconds: a limit well above the few bytes a stalled
  // server sent first lets the stall show after stallSeconds.
  options->stallBytesPerSecond = 100;
  options->stallSeconds = 1;
  options->maxBodyBytes = 1000;
  options->maxRedirects = 3;

  const std::string refused = "http://127.0.0.1:" + std::to_string(kelvora::testing::ClosedPort()) + "/";
  const std::vector<Fault> faults = {
      {"refused", refused, true, "", "", 1.5},
      {"silent", server.Url("/silent"), true, "slow", "", 3.5},
      {"headers then silence", server.Url("/headers-then-silence"), true, "slow", "", 3.5},
      {"slow drip", server.Url("/drip"), false, "", DripBody(), 4},
      {"reset mid-body", server.Url("/reset"), true, "", "", 2},
      {"body over the cap", server.Url("/huge"), true, "larger than 1000 bytes", "", 2},
      {"chunked body over the cap", server.Url("/huge-chunked"), true, "larger than 1000 bytes", "", 2},
      {"redirect loop", server.Url("/loop"), true, "redirect", "", 2},
      {"invalid UTF-8", server.Url("/utf8"), false, "", "{\"key\": \"\xff\xfe\xc3(\xed\xa0\x80\"}", 2},
      {"gzip", server.Url("/gzip"), false, "", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\xc1\x01\x0d\x00\x00\x00\xc2\xa0", 19), 2},
  };
  struct Outcome {
    int calls = 0;
    HttpResponse response;
    double seconds = 0;
  };
  std::vector<Outcome> outcomes(faults.size());
  const auto start = Clock::now();
  for (size_t i = 0; i < faults.size(); ++i) {
    auto request = engine::HttpRequest::Get(faults[i].url);
    request.options = options;
    http.Send(std::move(request), nullptr, [&outcomes, i, start](const HttpResponse& r) {
      ++outcomes[i].calls;
      outcomes[i].response = r;
      outcomes[i].seconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
  }
  auto allDone = [&] {
    for (auto& o : outcomes)
      if (o.calls == 0) return false;
    return true;
  };
  EXPECT_TRUE(engine::testing::RunUntilTransfers(world, allDone, 10));
  // A second callback would show here.
  for (int i = 0; i < 5; ++i) {
    http.Wait(10);
    world.RunFrames(1);
  }
  EXPECT_EQ(http.pending(), 0u);
  for (size_t i = 0; i < faults.size(); ++i) {
    const Fault& f = faults[i];
    const Outcome& o = outcomes[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(o.calls, 1);
    EXPECT_LE(o.seconds, f.limitSeconds);
    EXPECT_EQ(o.response.connectionFailed, f.fails) << o.response.error;
    if (f.fails) {
      EXPECT_FALSE(o.response.error.empty());
      EXPECT_NE(o.response.error.find(f.errorPart), std::string::npos) << o.response.error;
      EXPECT_TRUE(o.response.body.empty());
    } else {
      EXPECT_EQ(o.response.status, 200);
      EXPECT_EQ(o.response.body, f.body);
    }
  }
}

TEST(HttpFaults, TheBlockingPostReturnsWithinItsTimeout) {
  FaultServer server;
  engine::HttpSyncOptions options;
  options.timeoutMs = 500;
  options.maxBodyBytes = 1000;
  struct Case {
    std::string path;
    std::string errorPart;
  };
  for (const Case& c : {Case{"/silent", "timed out"}, Case{"/huge", "larger than 1000 bytes"}, Case{"/reset", ""},
                        Case{"/headers-then-silence", "timed out"}}) {
    const auto start = Clock::now();
    HttpResponse r = Http::PostSync(server.Url(c.path), "a=1", options);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(r.connectionFailed) << c.path;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.path << ": " << r.error;
    EXPECT_LE(seconds, 2.0) << c.path;
  }
}

}  // namespace
