/*
 * Checks asynchronous GET and POST requests whose answers come back through callbacks while frames
 * run. The fixture's server echoes what it was sent, fails on demand or holds a reply until
 * released. The callbacks append to one list, which the tests compare after waiting for a given
 * length. That list is never emptied, so the counts passed to AwaitAnswers are totals for the
 * test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/testing/NetWorld.h"
#include "network/WebRequest.h"
#include "support/LoopbackServer.h"

namespace {

using Kelvora::Utils::WebRequest;
using kelvora::testing::LoopbackServer;

// What one callback saw: the body, or none on a connection failure.
using Answer = std::optional<std::string>;

class WebRequestTest : public ::testing::Test {
 protected:
  WebRequestTest() {
    // Answers with the target exactly as received, so escapes and a stray "?" would show.
    server.server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content(req.target, "text/plain");
    });
    server.server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("broken", "text/plain");
    });
    // The handler stays blocked until the test releases its id, which puts the order of completion
    // in the test's hands.
    server.server.Get("/wait", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      server.Hold(id);
      res.set_content("done " + id, "text/plain");
    });
    server.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content(req.body, "text/plain");
    });
    server.Start();
    web = engine::GameObject::Create("web")->AddComponent<WebRequest>();
  }

  // A null response means the connection failed. The text is copied into the list, so nothing
  // depends on the response after the call. The callback refers to the fixture and must not
  // outlive it.
  WebRequest::Callback Collect() {
    return [this](const engine::HttpResponse* r) { answers.push_back(r ? Answer(std::string(r->text())) : std::nullopt); };
  }
  // Runs until `n` callbacks have come, then a few frames more so that an extra one would show.
  void AwaitAnswers(size_t n) {
    // A failed ASSERT leaves only this helper, not the test; the comparison of `answers` that
    // follows then reports what is missing.
    ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return answers.size() >= n; }));
    world.RunFrames(3);
  }

  // The server goes last: the client's pooled connections close first, so it stops at once.
  LoopbackServer server;
  engine::testing::World world;
  WebRequest* web = nullptr;
  std::vector<Answer> answers;
};

// The "?" is added only when there is data, and "%41" is neither decoded nor escaped again.
TEST_F(WebRequestTest, GetJoinsTheDataAsItStands) {
  web->HttpGet(server.Url("/echo"), Collect());
  AwaitAnswers(1);
  web->HttpGet(server.Url("/echo"), "", Collect());
  AwaitAnswers(2);
  web->HttpGet(server.Url("/echo"), "a=1&b=%41", Collect());
  AwaitAnswers(3);
  EXPECT_EQ(answers, (std::vector<Answer>{"/echo", "/echo", "/echo?a=1&b=%41"}));
}

// An error status is still an answer: only a connection failure gives none.
TEST_F(WebRequestTest, ErrorStatusStillDeliversTheBody) {
  web->HttpGet(server.Url("/fail"), "", Collect());
  AwaitAnswers(1);
  EXPECT_EQ(answers, std::vector<Answer>{"broken"});
}

TEST_F(WebRequestTest, UnreachableHostCallsBackOnceWithNone) {
  web->HttpGet("http://127.0.0.1:" + std::to_string(kelvora::testing::ClosedPort()) + "/ads/update.php", "a=1",
               Collect());
  AwaitAnswers(1);
  // Further frames in which a second callback for the same failure would show.
  world.RunFrames(10);
  EXPECT_EQ(answers, std::vector<Answer>{std::nullopt});
}

// The fields go out sorted by key, "a" before "name", whatever order they are written in. In the
// value "ë" becomes %C3%AB, a space "+" and "&" %26.
TEST_F(WebRequestTest, PostSendsTheFieldsInMapOrder) {
  web->HttpPost(server.Url("/form"), {{"name", "Zoë & co"}, {"a", "1"}}, Collect());
  AwaitAnswers(1);
  EXPECT_EQ(answers, std::vector<Answer>{"a=1&name=Zo%C3%AB+%26+co"});
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, AnswersComeInTheOrderTheyComplete) {
  for (const char* id : {"1", "2", "3"}) web->HttpGet(server.Url("/wait"), std::string("id=") + id, Collect());
  // All three are held at once, so the requests do run side by side and none waits for another to
  // finish.
  ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return server.holding() == 3; }));
  // Each answer is awaited before the next release; otherwise two replies could race and the order
  // would be chance.
  for (const char* id : {"3", "1", "2"}) {
    const size_t before = answers.size();
    server.Release(id);
    AwaitAnswers(before + 1);
  }
  EXPECT_EQ(answers, (std::vector<Answer>{"done 3", "done 1", "done 2"}));
}

TEST_F(WebRequestTest, DestroyedComponentIsNeverCalledBack) {
  int called = 0;
  web->HttpGet(server.Url("/wait"), "id=late", [&](const engine::HttpResponse*) { ++called; });
  // Waits until the request is truly under way, so that the component is destroyed in
  // mid-transfer.
  ASSERT_TRUE(engine::testing::RunUntilTransfers(world, [&] { return server.holding() == 1; }));
  engine::Destroy(web->gameObject());
  // Destruction takes effect at the end of a frame, so one has to pass before the reply is
  // released.
  world.RunFrames(1);
  server.Release("late");

  // A request sent afterwards gets through, so the held one had its chance to come back too.
  auto* other = engine::GameObject::Create("other")->AddComponent<WebRequest>();
  // Sent from a second component, as the first one is gone.
  other->HttpGet(server.Url("/echo"), "", Collect());
  AwaitAnswers(1);
  EXPECT_EQ(called, 0);
}

}  // namespace
