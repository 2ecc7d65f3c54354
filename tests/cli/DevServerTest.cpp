// `kelvora devserver` as a developer runs it: its own process on a free loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using cli_test::ReadAll;

// Each test starts the server as its own process on a small root folder, sends it raw request
// targets and checks status, body and log. A file with known text lies beside the root, not in it,
// so a path that climbs out would have something to find. The server is stopped before the folder
// is removed.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("kelvora-devserver-" + std::to_string(rd()));
    root = dir / "root";
    fs::create_directories(root / "files");
    std::ofstream(root / "ads.json") << R"({"ads":true})";
    std::ofstream(root / "spread.json") << R"({"step":0})";
    std::ofstream(root / "spread-3.json") << R"({"step":3})";
    std::ofstream(dir / "outside.json") << "secret";
    fs::copy_file(fs::path(KELVORA_SOURCE_DIR) / "content/devserver/files/icon.png", root / "files/icon.png");
    picture = ReadAll(root / "files/icon.png");

    port = server.Start(root, dir / "out.log");
    ASSERT_NE(port, 0) << server.Log();
  }

  void TearDown() override {
    server.Stop();
    fs::remove_all(dir);
  }

  httplib::Result Get(const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);  // the targets go out exactly as written
    return client.Get(target.c_str());
  }

  fs::path dir, root;
  std::string picture;
  cli_test::DevServerProcess server;
  int port = 0;
};

TEST_F(DevServerTest, AnswersTheEndpointsAndPicturesAndNothingElse) {
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  // Step 3 has a file of its own; step 4 and the climbing step get spread.json. In the last row
  // %252e decodes once to %2e and only a second time to a dot, and it is refused too.
  const Case cases[] = {
      {"/ads/update.php?appid=kelvora&platform=android", 200, R"({"ads":true})"},
      {"/spread/update.php?marketId=desktop&spreadStep=3", 200, R"({"step":3})"},
      {"/spread/update.php?marketId=desktop&spreadStep=4", 200, R"({"step":0})"},
      {"/spread/update.php?spreadStep=../outside", 200, R"({"step":0})"},
      {"/files/icon.png", 200, picture},
      {"/files/missing.png", 404, ""},
      {"/elsewhere", 404, ""},
      {"/files/../ads.json", 403, ""},
      {"/files/..%2Fads.json", 403, ""},
      {"/files/%2e%2e%2f%2e%2e%2foutside.json", 403, ""},
      {"/files/..%5Coutside.json", 403, ""},
      {"/files/%252e%252e%252fads.json", 403, ""},
  };
  for (const Case& c : cases) {
    auto res = Get(c.target);
    // The result is empty when no answer came, so it must be checked before its status is read.
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    EXPECT_EQ(res->body, c.body) << c.target;
  }
  EXPECT_EQ(Get("/files/icon.png")->get_header_value("Content-Type"), "image/png");
  // Removed while the server runs: the 404 shows the file is looked up anew for the request.
  fs::remove(root / "ads.json");
  EXPECT_EQ(Get("/ads/update.php")->status, 404);

  // A process killed by the signal would give -1, so 0 means it ended by itself. TearDown's second
  // Stop() then does nothing.
  EXPECT_EQ(server.Stop(), 0);
  const std::string log = server.Log();
  // A log line holds the method, the path as sent, the query or a dash, and the status.
  EXPECT_NE(log.find("GET /ads/update.php appid=kelvora&platform=android 200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /files/../ads.json - 403\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /files/missing.png - 404\n"), std::string::npos) << log;
}

}  // namespace
