/*
 * Checks a POST helper that returns its answer directly as an optional string, against a local
 * server. One test looks at both ends of a successful exchange: the reply the caller gets and the
 * request the server recorded. The other runs through failures and checks that each gives no value
 * and a single error line. Routes are registered before the server starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/KelvoUtils.h"
#include "engine/testing/World.h"
#include "support/LoopbackServer.h"

namespace {

using Kelvora::Utils::KelvoUtils;
using kelvora::testing::LoopbackServer;

class HttpPostTest : public ::testing::Test {
 protected:
  HttpPostTest() {
    // The "got: " prefix tells the server's reply apart from the body that was sent.
    server.server.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content("got: " + req.body, "text/plain");
    });
    // Does not record its requests, so `seen()` speaks of "/post" alone.
    server.server.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server.Start();
  }

  LoopbackServer server;
  engine::testing::World world;  // captures the log
};

TEST_F(HttpPostTest, SendsTheHeadersAndTheBodyAsAscii) {
  // One "?" per character outside ASCII, whatever its length in UTF-8; a stray byte is one too.
  auto answer = KelvoUtils::HttpPost(server.Url("/post"), "a=1&name=Zoë\xff😀");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "got: a=1&name=Zo???");

  const auto all = server.seen();
  // Exactly one request: the helper neither repeats the POST nor sends another before it.
  ASSERT_EQ(all.size(), 1u);
  const auto& seen = all[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, "a=1&name=Zo???");
  // Counted after the replacement: 9 for "a=1&name=", 2 for "Zo", 3 for the question marks. The
  // UTF-8 input was 18 bytes.
  EXPECT_EQ(seen.Header("Content-Length"), "14");
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Header("Accept"), "*/*");
  EXPECT_EQ(seen.Header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)");
  EXPECT_EQ(seen.version, "HTTP/1.1");  // 1.0 is for https only
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

// Four ways to fail: a closed port, a 500 status, a failed handshake, and a file path in place of
// a web address.
TEST_F(HttpPostTest, AnyFailureGivesNoneAndOneGenericLine) {
  const std::string dead = "127.0.0.1:" + std::to_string(kelvora::testing::ClosedPort());
  for (const std::string& url : {"http://" + dead + "/post", server.Url("/fail"),
                                 // a plain server behind an https address: the handshake fails
                                 "HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/post",
                                 (world.dataDir() / "post.txt").string()}) {
    // Cleared for each address, so the count of 1 below belongs to this case alone.
    world.ClearLog();
    EXPECT_FALSE(KelvoUtils::HttpPost(url, "x=1").has_value()) << url;
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 1) << url;
    // Generic: neither the address nor the reply shows.
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "127.0.0.1"), 0) << url;
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "broken"), 0) << url;
  }
  // No failing case got as far as the "/post" handler, not even the https one sent to this
  // server's port.
  EXPECT_TRUE(server.seen().empty());
}

}  // namespace
