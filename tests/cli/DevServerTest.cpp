// `kelvora devserver` as a developer runs it: its own process on a free loopback port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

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

    const std::string out = (dir / "out.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {KELVORA_BINARY, "devserver", "--port", "0", "--root", root.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, KELVORA_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The first line names the port it took.
    const std::string marker = "on http://127.0.0.1:";
    for (int i = 0; i < 1000 && port == 0; ++i) {
      const std::string log = ReadAll(out);
      if (auto at = log.find(marker); at != std::string::npos && log.find('\n', at) != std::string::npos)
        port = std::stoi(log.substr(at + marker.size()));
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0) << ReadAll(out);
  }

  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
  }

  // The exit status after SIGTERM.
  int Stop() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  httplib::Result Get(const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);  // the targets go out exactly as written
    return client.Get(target.c_str());
  }

  fs::path dir, root;
  std::string picture;
  pid_t pid = 0;
  int port = 0;
};

TEST_F(DevServerTest, AnswersTheEndpointsAndPicturesAndNothingElse) {
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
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
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    EXPECT_EQ(res->body, c.body) << c.target;
  }
  EXPECT_EQ(Get("/files/icon.png")->get_header_value("Content-Type"), "image/png");
  fs::remove(root / "ads.json");
  EXPECT_EQ(Get("/ads/update.php")->status, 404);

  EXPECT_EQ(Stop(), 0);
  const std::string log = ReadAll(dir / "out.log");
  EXPECT_NE(log.find("GET /ads/update.php appid=kelvora&platform=android 200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /files/../ads.json - 403\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /files/missing.png - 404\n"), std::string::npos) << log;
}

}  // namespace
