/*
 * Drives the engine's HTTP client against a real httplib server on loopback, from a world whose
 * frames the test runs by hand. A typical test sends a request, runs frames until the callback has
 * fired, then checks the response and what the server noted down. Server handlers run on other
 * threads than the test, so what they share with it goes through one mutex. Asynchronous answers
 * are handed over in frames, so a test that runs none sees none; the synchronous post returns its
 * response directly.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Http.h"
#include "engine/reflect/Describe.h"
#include "engine/testing/NetWorld.h"
#include "support/LoopbackServer.h"

namespace {

using engine::GameObject;
using engine::Http;
using engine::HttpResponse;

// A loopback server on a free port, for the length of one test.
class TestServer {
 public:
  TestServer() {
    // Answers with the raw request target, path and query still escaped, so a test can see exactly
    // what the client put on the wire.
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.target, "text/plain");
    });
    // Keeps the parsed fields for lastParams() and sends the raw body back, so a test can check
    // both the escaping and what it decodes to.
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      lastContentType_ = req.get_header_value("Content-Type");
      lastParams_ = req.params;
      res.set_content(req.body, "text/plain");
    });
    // The "got " prefix shows that the answer came from this handler and carries the posted body.
    server_.Post("/sync", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      lastContentType_ = req.get_header_value("Content-Type");
      lastAccept_ = req.get_header_value("Accept");
      lastAgent_ = req.get_header_value("User-Agent");
      res.set_content("got " + req.body, "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo?from=moved"); });
    // The length is passed because the literal has a NUL at index 4: without it the string would
    // end after 4 bytes instead of 7.
    server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("\x89PNG\0\xff\x01", 7), "application/octet-stream");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    // Holds the answer back until released (or the test ends).
    server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Counted before the wait, so a test can learn through held() that its request has arrived
      // while the answer is still kept back.
      ++held_;
      heldChanged_.notify_all();
      // The predicate also covers a release that came before the request: released_ stays true and
      // the answer goes out at once. The ten seconds bound the wait if nobody releases.
      heldChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // Started last, so the handlers are all registered before a request can come in.
    port_ = kelvora::testing::StartOnFreePort(server_, thread_);
  }
  // The order matters: a handler still waiting in /hold is let go first, otherwise stopping and
  // joining could last until its ten seconds are over.
  ~TestServer() {
    Release();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    heldChanged_.notify_all();
  }
  // Counts requests that have reached /hold so far; it doesn't go down when they are answered.
  int held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  std::string lastContentType() {
    std::lock_guard lock(mutex_);
    return lastContentType_;
  }
  // Returns a copy made under the lock, so the caller can search it while a handler writes the
  // next one.
  httplib::Params lastParams() {
    std::lock_guard lock(mutex_);
    return lastParams_;
  }
  std::string lastAccept() {
    std::lock_guard lock(mutex_);
    return lastAccept_;
  }
  std::string lastAgent() {
    std::lock_guard lock(mutex_);
    return lastAgent_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Guards the counters, the flag and the last-request fields below; handlers write them while the
  // test thread reads.
  std::mutex mutex_;
  std::condition_variable heldChanged_;
  int held_ = 0;
  // Set once and not reset: after Release, later requests to /hold no longer wait.
  bool released_ = false;
  std::string lastContentType_, lastAccept_, lastAgent_;
  httplib::Params lastParams_;
};

using kelvora::testing::ClosedPort;

// A component with a coroutine that awaits one GET, to test how a transfer is tied to the routine
// and the object that wait for it.
struct Fetcher : engine::Component {
  KV_COMPONENT(Fetcher)
 public:
  std::optional<HttpResponse> got;
  // Counts passes beyond the await, so a routine resumed twice for one response would show as 2.
  int resumed = 0;
  // The url is taken by value: the coroutine keeps its own copy, which outlives a temporary string
  // at the call.
  engine::Coroutine Fetch(std::string url) {
    got = co_await engine::HttpRequest::Get(std::move(url));
    ++resumed;
  }
};
KV_DESCRIBE(Fetcher, "net.Fetcher", engine::Component) {}

class HttpTest : public ::testing::Test {
 protected:
  // Sends a request owned by nobody and runs frames until it has called back.
  std::vector<HttpResponse> Fetch(engine::HttpRequest request) {
    // A list rather than a single response, so that no callback and a repeated callback can both
    // be told from exactly one.
    std::vector<HttpResponse> answers;
    http.Send(std::move(request), nullptr, [&](const HttpResponse& r) { answers.push_back(r); });
    // EXPECT rather than ASSERT, because an ASSERT can't return from a function that has a result.
    // On a timeout the list comes back empty.
    EXPECT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return !answers.empty(); }));
    world.RunFrames(3);  // a second callback would show here
    return answers;
  }
  // For tests that care about the response and not the number of callbacks. Without an answer it
  // gives a default response, and Fetch has already recorded the failure.
  HttpResponse FetchOne(const std::string& url) {
    auto answers = Fetch(engine::HttpRequest::Get(url));
    return answers.empty() ? HttpResponse{} : answers.front();
  }

  // The server goes last: the client's pooled connections close first, so it stops at once.
  TestServer server;
  engine::testing::World world;
  // Declared after world because its initialiser uses the world's runtime.
  Http& http = Http::Of(world.runtime());
};

TEST_F(HttpTest, GetDeliversBodyWithAndWithoutQuery) {
  struct Case {
    std::string path;
    std::string body;
  };
  // The escaped query must come back unchanged, and /moved must show the target of its redirect,
  // so the client follows it before calling back.
  for (const Case& c : {Case{"/echo", "/echo"}, Case{"/echo?a=1&b=two%20words", "/echo?a=1&b=two%20words"},
                        Case{"/moved", "/echo?from=moved"}}) {
    HttpResponse r = FetchOne(server.Url(c.path));
    EXPECT_FALSE(r.connectionFailed) << c.path << ": " << r.error;
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.text(), c.body) << c.path;
  }
}

// Checks that a NUL and bytes above 0x7f survive: the 7 bytes count as 7 in the text too, so it
// isn't cut at index 4.
TEST_F(HttpTest, BodyComesAsBytesAndText) {
  HttpResponse r = FetchOne(server.Url("/binary"));
  ASSERT_EQ(r.bytes().size(), 7u);
  EXPECT_EQ(r.bytes()[0], 0x89);
  EXPECT_EQ(r.bytes()[4], 0x00);
  EXPECT_EQ(r.bytes()[5], 0xff);
  EXPECT_EQ(r.text().size(), 7u);
}

// A 500 is still an answer from the server, so it counts as a status and not as a failed
// connection.
TEST_F(HttpTest, ErrorStatusStillDeliversItsBody) {
  HttpResponse r = FetchOne(server.Url("/fail"));
  EXPECT_FALSE(r.connectionFailed);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.text(), "broken");
}

TEST_F(HttpTest, FormPostEscapesFieldsInOrder) {
  const engine::HttpForm fields = {
      {"name", "Zoë & co"}, {"sum", "1+1=2"}, {"empty", ""}, {"path", "a/b?c"}, {"a", "x y*-._~"}};
  auto answers = Fetch(engine::HttpRequest::PostForm(server.Url("/form"), fields));
  ASSERT_EQ(answers.size(), 1u);
  // A space turns into +, so a real + has to become %2B. The ë goes out as its two UTF-8 bytes, C3
  // AB, the empty value keeps its "empty=", and of *-._~ only ~ is escaped.
  EXPECT_EQ(answers[0].text(), "name=Zo%C3%AB+%26+co&sum=1%2B1%3D2&empty=&path=a%2Fb%3Fc&a=x+y*-._%7E");
  EXPECT_EQ(server.lastContentType(), "application/x-www-form-urlencoded");
  // The server reads back exactly what was sent.
  httplib::Params params = server.lastParams();
  for (auto& [key, value] : fields) {
    // The keys in this form are distinct, so find gets the one value of each.
    auto it = params.find(key);
    ASSERT_NE(it, params.end()) << key;
    EXPECT_EQ(it->second, value) << key;
  }
}

// A refused connection takes the same route as an answer: one callback, with the reason in error
// and an empty body.
TEST_F(HttpTest, UnreachablePortCallsBackOnceWithFailure) {
  auto answers = Fetch(engine::HttpRequest::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].connectionFailed);
  EXPECT_FALSE(answers[0].error.empty());
  EXPECT_TRUE(answers[0].body.empty());
}

TEST_F(HttpTest, StalledServerTimesOut) {
  // One second is well below the ten that /hold waits, so the client gives up first. Set before
  // the request is sent.
  http.defaults.stallSeconds = 1;
  auto answers = Fetch(engine::HttpRequest::Get(server.Url("/hold")));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].connectionFailed);
  EXPECT_NE(answers[0].error.find("slow"), std::string::npos) << answers[0].error;
}

// Headless runs settle transfers between frames: an answer lands in the very next frame, and a
// server that holds its answer makes Settle give up after its time.
TEST_F(HttpTest, SettledTransfersAreDeliveredByTheNextFrame) {
  std::vector<std::string> got;
  for (const char* path : {"/echo", "/big"})
    http.Send(engine::HttpRequest::Get(server.Url(path)), nullptr, [&](const HttpResponse& r) { got.emplace_back(r.text().substr(0, 5)); });
  // A refused transfer has to settle like the other two, or Settle would run out of time.
  http.Send(engine::HttpRequest::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"), nullptr,
            [&](const HttpResponse& r) { got.push_back(r.connectionFailed ? "refused" : "?"); });
  EXPECT_TRUE(http.Settle(5000));
  // Settle waits for the transfers but calls nobody back; the callbacks run in the frame that
  // follows.
  EXPECT_TRUE(got.empty()) << "delivery is the frame's";
  world.RunFrames(1);
  EXPECT_EQ(got.size(), 3u);

  http.Send(engine::HttpRequest::Get(server.Url("/hold")), nullptr, [&](const HttpResponse&) { got.push_back("late"); });
  // Giving up does not drop the transfer: the same request completes after Release and is
  // delivered by the next frame.
  EXPECT_FALSE(http.Settle(100));
  server.Release();
  EXPECT_TRUE(http.Settle(5000));
  world.RunFrames(1);
  EXPECT_EQ(got.back(), "late");
}

TEST_F(HttpTest, BodyOverTheLimitFails) {
  auto options = std::make_shared<engine::HttpOptions>();
  // The options hang on this request alone. /big sends 5000 bytes, over this limit of 1000, while
  // the plain request at the end still gets them all.
  options->maxBodyBytes = 1000;
  auto request = engine::HttpRequest::Get(server.Url("/big"));
  request.options = options;
  auto answers = Fetch(request);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].connectionFailed);
  EXPECT_NE(answers[0].error.find("larger than 1000 bytes"), std::string::npos) << answers[0].error;
  // The default limit lets it through.
  EXPECT_EQ(FetchOne(server.Url("/big")).body.size(), 5000u);
}

TEST_F(HttpTest, LocalFilesByPathAndUrl) {
  // The name holds a space and a non-ASCII letter, so the path and its URL form differ and both
  // have to lead to the same file.
  const auto file = world.dataDir() / "with space é.json";
  // Three bytes of byte order mark and seven of JSON make the 10 bytes in body; text() leaves the
  // mark out. The temporary stream closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF{\"a\":1}";
  for (const std::string& target : {file.string(), Http::ToUrl(file.string())}) {
    HttpResponse r = FetchOne(target);
    EXPECT_FALSE(r.connectionFailed) << target << ": " << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), 10u);  // the bytes as stored
    EXPECT_EQ(r.text(), "{\"a\":1}");
  }
  HttpResponse missing = FetchOne((world.dataDir() / "missing.json").string());
  EXPECT_TRUE(missing.connectionFailed);
}

TEST_F(HttpTest, AFailedTransferLogsItsReasonOnceAndAPipeIsNeverWaitedOn) {
  const auto pipe = world.dataDir() / "settings.json";
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
  // client has to refuse it instead of waiting.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto big = world.dataDir() / "big.json";
  std::ofstream(big, std::ios::binary) << std::string(2048, ' ');
  engine::HttpOptions small;
  small.maxBodyBytes = 1024;
  struct Case {
    std::filesystem::path file;
    const char* says;
  };
  for (const Case& c : {Case{pipe, "is not a regular file"}, Case{big, "larger than 1024 bytes"}}) {
    // Cleared for each case, so the counts of 1 below belong to this file alone.
    world.ClearLog();
    auto request = engine::HttpRequest::Get(c.file.string());
    request.options = std::make_shared<engine::HttpOptions>(small);
    auto got = Fetch(std::move(request));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].connectionFailed);
    EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, c.says), 1) << c.file;
    EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, c.file.filename().string()), 1);
  }
}

TEST_F(HttpTest, DestroyedOwnerNeverHearsBack) {
  auto* owner = GameObject::Create("owner")->AddComponent<Fetcher>();
  auto* waiter = GameObject::Create("waiter")->AddComponent<Fetcher>();
  int called = 0;
  http.Get(server.Url("/hold"), owner, [&](const HttpResponse&) { ++called; });
  waiter->StartCoroutine(waiter->Fetch(server.Url("/hold")));
  // Waiting for both requests at the server makes sure the owners are destroyed in mid-transfer
  // and not before anything was sent.
  ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return server.held() >= 2; }));  // both arrived
  engine::Destroy(owner->gameObject());
  engine::Destroy(waiter->gameObject());
  // Lets the destruction take effect before the server is allowed to answer.
  world.RunFrames(1);
  server.Release();
  // An unowned request sent afterwards comes back; the owned ones had their chance too.
  auto after = Fetch(engine::HttpRequest::Get(server.Url("/echo")));
  EXPECT_EQ(after.size(), 1u);
  world.RunFrames(5);
  EXPECT_EQ(called, 0);
  // The waiter can't be asked any more, since it is gone; nothing pending shows that its transfer
  // was dropped along with the owned one.
  EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpTest, RoutineAwaitsTheResponse) {
  auto* fetcher = GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->StartCoroutine(fetcher->Fetch(server.Url("/echo?x=1")));
  ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return fetcher->resumed > 0; }));
  ASSERT_TRUE(fetcher->got.has_value());
  EXPECT_EQ(fetcher->got->text(), "/echo?x=1");
  // Further frames give a wrong second resume the chance to show.
  world.RunFrames(3);
  EXPECT_EQ(fetcher->resumed, 1);
}

TEST_F(HttpTest, StoppedRoutineCancelsItsTransfer) {
  auto* fetcher = GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->StartCoroutine(fetcher->Fetch(server.Url("/hold")));
  world.RunFrames(1);
  EXPECT_EQ(http.pending(), 1u);
  // The server is still holding its answer, so pending can fall to 0 only because stopping the
  // routine cancels the transfer.
  fetcher->StopAllCoroutines();
  world.RunFrames(1);
  EXPECT_EQ(http.pending(), 0u);
  server.Release();
  world.RunFrames(3);
  EXPECT_EQ(fetcher->resumed, 0);
}

TEST_F(HttpTest, CancelledTransferNeverCallsBack) {
  int called = 0;
  auto transfer = http.Get(server.Url("/echo"), nullptr, [&](const HttpResponse&) { ++called; });
  EXPECT_TRUE(transfer.IsPending());
  transfer.Cancel();
  EXPECT_FALSE(transfer.IsPending());
  // A later request that does complete gives the cancelled one time to call back wrongly.
  FetchOne(server.Url("/echo"));
  EXPECT_EQ(called, 0);
}

TEST_F(HttpTest, ServicesFollowTheirRuntime) {
  // A second world after this one gets a fresh service with fresh defaults.
  // A value of its own, long enough that a loaded machine still connects on loopback.
  http.defaults.connectTimeoutMs = 4321;
  {
    engine::testing::World inner;
    Http& other = Http::Of(inner.runtime());
    EXPECT_NE(&other, &http);
    EXPECT_EQ(other.defaults.connectTimeoutMs, 10000);
    // Current names the service of the newest world, and goes back to the outer one when inner is
    // destroyed at the end of the block.
    EXPECT_EQ(Http::Current(), &other);
  }
  EXPECT_EQ(Http::Current(), &http);
  EXPECT_EQ(http.defaults.connectTimeoutMs, 4321);
  EXPECT_FALSE(FetchOne(server.Url("/echo")).connectionFailed);
}

TEST_F(HttpTest, SynchronousPost) {
  engine::HttpSyncOptions options;
  options.userAgent = "kelvora-test/1";
  // Returns the response itself, with no frame run. The body is sent as given, already encoded,
  // and the form content type comes without being asked for.
  HttpResponse r = Http::PostSync(server.Url("/sync"), "a=1&b=2", options);
  EXPECT_FALSE(r.connectionFailed) << r.error;
  EXPECT_EQ(r.text(), "got a=1&b=2");
  EXPECT_EQ(server.lastAgent(), "kelvora-test/1");
  EXPECT_EQ(server.lastAccept(), "*/*");
  EXPECT_EQ(server.lastContentType(), "application/x-www-form-urlencoded");

  options.http10 = true;
  EXPECT_EQ(Http::PostSync(server.Url("/sync"), "x", options).text(), "got x");

  HttpResponse down = Http::PostSync("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "x");
  EXPECT_TRUE(down.connectionFailed);
}

}  // namespace
