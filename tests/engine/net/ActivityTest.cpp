/*
 * Exercises both directions of the activity bridge: calls going out through
 * ActivityBridge::Current and messages coming in through SendMessage. Each test has its own World,
 * whose scripted activity records outgoing calls and gives the answers set beforehand. Incoming
 * messages wait in a queue until world.RunFrames delivers them, by object name and method name, to
 * components that registered the method as an Op. Tests therefore send first, run a frame, and
 * then look at what the Receivers or the log collected.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Activity.h"
#include "engine/reflect/Describe.h"
#include "engine/testing/NetWorld.h"

namespace {

using engine::ActivityArgs;
using engine::ActivityBridge;
using engine::GameObject;

struct Receiver : engine::Component {
  KV_COMPONENT(Receiver)
 public:
  std::vector<std::string> got;
  std::vector<std::thread::id> threads;
  int frames = -1;
  void OnAdsDismissed(std::string arg) {
    got.push_back(arg);
    threads.push_back(std::this_thread::get_id());
  }
  void Refresh() { got.push_back("refresh"); }
  // Sends to its own object's name during its own delivery, which shows whether a new message
  // joins the batch being handled.
  void Chain(std::string arg) {
    got.push_back("chain " + arg);
    ActivityBridge::SendMessage(gameObject()->name(), "OnAdsDismissed", "from chain");
  }
};
KV_DESCRIBE(Receiver, "net.Receiver", engine::Component) {
  type.Op("OnAdsDismissed", &Receiver::OnAdsDismissed);
  type.Op("Refresh", &Receiver::Refresh);
  type.Op("Chain", &Receiver::Chain);
}

// Has no Ops, so a message finds nothing to call here. Beside Receivers it must not disturb
// delivery; alone on an object it leaves the message undeliverable.
struct Bystander : engine::Component {
  KV_COMPONENT(Bystander)
};
KV_DESCRIBE(Bystander, "net.Bystander", engine::Component) {}

class ActivityTest : public ::testing::Test {
 protected:
  engine::testing::World world;
  // Refers into world, so world has to stay declared before it.
  engine::ScriptedActivity& activity = engine::testing::Activity(world);
};

TEST_F(ActivityTest, ScriptedCallsAreRecordedInOrderWithBoxedArguments) {
  ASSERT_EQ(ActivityBridge::Current(), &activity);
  activity.Answer("isPackageInstalled", true);
  // Answer fixes one result, while a handler works it out from the arguments: the same method
  // gives false for admob and true for videonet.
  activity.Handle("isRewardedVideoAdReady", [](const ActivityArgs& args) { return args[0].AsString() == "videonet"; });

  auto* a = ActivityBridge::Current();
  a->Call("removeSlash");
  a->Call("showBannerAd", {"admob", 2});
  EXPECT_FALSE(a->CallBool("isRewardedVideoAdReady", {"admob", 0}));
  EXPECT_TRUE(a->CallBool("isRewardedVideoAdReady", {"videonet", 0}));
  EXPECT_TRUE(a->CallBool("isPackageInstalled", {std::string("com.market")}));
  EXPECT_FALSE(a->CallBool("isBannerAdShown"));  // not programmed
  a->Call("hideNativeAd", {"", 0});
  a->Call("flags", {true, false, -7});

  const auto& calls = activity.calls();
  ASSERT_EQ(calls.size(), 8u);
  const std::vector<std::string> order = {"removeSlash",    "showBannerAd",       "isRewardedVideoAdReady",
                                          "isRewardedVideoAdReady", "isPackageInstalled", "isBannerAdShown",
                                          "hideNativeAd",   "flags"};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(calls[i].method, order[i]) << i;
  EXPECT_TRUE(calls[0].args.empty());
  EXPECT_EQ(calls[1].args, (ActivityArgs{"admob", 2}));
  // In C++ a character pointer converts to bool in preference to std::string. Comparing with a
  // list built the same way would not show such a mix-up, so the stored kind is checked too.
  EXPECT_TRUE(calls[1].args[0].IsString());
  EXPECT_TRUE(calls[1].args[1].IsInt());
  EXPECT_FALSE(calls[1].wantsResult);
  EXPECT_TRUE(calls[2].wantsResult);
  EXPECT_EQ(calls[6].args, (ActivityArgs{"", 0}));
  EXPECT_TRUE(calls[7].args[0].IsBool());
  EXPECT_EQ(calls[7].args, (ActivityArgs{true, false, -7}));
  EXPECT_EQ(activity.CountCalls("isRewardedVideoAdReady"), 2);
  EXPECT_EQ(activity.CallsTo("showBannerAd").size(), 1u);
}

TEST_F(ActivityTest, NoActivityOutsideATestWorld) {
  ActivityBridge::SetCurrent(nullptr);
  EXPECT_EQ(ActivityBridge::Current(), nullptr);
  {
    engine::testing::World inner;
    EXPECT_EQ(ActivityBridge::Current(), &engine::testing::Activity(inner));
    EXPECT_NE(&engine::testing::Activity(inner), &activity);
    EXPECT_TRUE(engine::testing::Activity(inner).calls().empty());
  }
  // Destroying inner must not leave a pointer to its activity behind as the current one.
  EXPECT_EQ(ActivityBridge::Current(), nullptr);
}

TEST_F(ActivityTest, MessageFromAnotherThreadArrivesOnTheMainThreadNextFrame) {
  // The first active object of the name is the target: an inactive one before it and an active
  // one after it get nothing.
  auto* hidden = GameObject::Create("AdsManager");
  auto* hiddenReceiver = hidden->AddComponent<Receiver>();
  hidden->SetActive(false);
  auto* target = GameObject::Create("AdsManager");
  auto* first = target->AddComponent<Receiver>();
  target->AddComponent<Bystander>();
  auto* second = target->AddComponent<Receiver>();
  auto* later = GameObject::Create("AdsManager")->AddComponent<Receiver>();
  world.RunFrames(1);

  std::thread sender([] {
    ActivityBridge::SendMessage("AdsManager", "OnAdsDismissed", "{\"clicked\":false,\"rewarded\":true}");
    ActivityBridge::SendMessage("AdsManager", "Refresh");
  });
  // Joining first means both messages are queued, and no other thread is running the bridge,
  // before the checks begin.
  sender.join();
  EXPECT_TRUE(first->got.empty());  // nothing happens between frames
  world.RunFrames(1);

  const std::vector<std::string> expected = {"{\"clicked\":false,\"rewarded\":true}", "refresh"};
  EXPECT_EQ(first->got, expected);
  EXPECT_EQ(second->got, expected);
  // One entry for two messages, since Refresh records no thread. The id is that of the thread
  // running the frames, not of sender.
  EXPECT_EQ(first->threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_TRUE(hiddenReceiver->got.empty());
  EXPECT_TRUE(later->got.empty());
  EXPECT_EQ(ActivityBridge::PendingMessages(), 0u);
}

TEST_F(ActivityTest, MessagesSentWhileDeliveringWaitForTheNextFrame) {
  auto* r = GameObject::Create("Bridge")->AddComponent<Receiver>();
  // The first frame delivers "chain 1" and queues "from chain" for the second. Draining the queue
  // until it is empty would show both after one frame.
  ActivityBridge::SendMessage("Bridge", "Chain", "1");
  world.RunFrames(1);
  EXPECT_EQ(r->got, std::vector<std::string>{"chain 1"});
  world.RunFrames(1);
  EXPECT_EQ(r->got, (std::vector<std::string>{"chain 1", "from chain"}));
}

TEST_F(ActivityTest, UndeliverableMessagesAreDroppedWithAWarning) {
  GameObject::Create("Quiet")->AddComponent<Bystander>();
  ActivityBridge::SendMessage("Nobody", "OnAdsDismissed", "x");
  // A different cause from the line above: no object is called Nobody, while Quiet exists but has
  // no component with that Op. Each is worth one warning naming the target.
  ActivityBridge::SendMessage("Quiet", "OnAdsDismissed", "x");
  world.RunFrames(1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "\"Nobody\""), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "\"Quiet\""), 1);
}

TEST_F(ActivityTest, LoggingActivityPrintsOneJsonLinePerCall) {
  auto inner = std::make_shared<engine::ScriptedActivity>();
  inner->Answer("isPackageInstalled", true);
  std::ostringstream out;
  engine::LoggingActivity logging(inner, out);
  logging.Call("customEvent", {"playTimes", "{\"eventData\":[{\"key\":\"playTimes\",\"value\":\"1\"}]}"});
  EXPECT_TRUE(logging.CallBool("isPackageInstalled", {"com.x"}));
  logging.Call("showBannerAd", {"admob", 0});
  logging.Call("removeSlash");
  // The byte 0xFF is not valid UTF-8. The log carries U+FFFD (EF BF BD) in its place, so the line
  // stays valid JSON and the call does not fail.
  logging.Call("flag", {true, std::string("bad \xff byte")});
  EXPECT_EQ(out.str(),
            "{\"call\":\"customEvent\",\"args\":[\"playTimes\","
            "\"{\\\"eventData\\\":[{\\\"key\\\":\\\"playTimes\\\",\\\"value\\\":\\\"1\\\"}]}\"]}\n"
            "{\"call\":\"isPackageInstalled\",\"args\":[\"com.x\"]}\n"
            "{\"call\":\"showBannerAd\",\"args\":[\"admob\",0]}\n"
            "{\"call\":\"removeSlash\",\"args\":[]}\n"
            "{\"call\":\"flag\",\"args\":[true,\"bad \xEF\xBF\xBD byte\"]}\n");
  // Logging does not replace the call: all five, with or without a result, also reach the wrapped
  // activity.
  EXPECT_EQ(inner->calls().size(), 5u);
  // Alone it answers no.
  std::ostringstream quiet;
  EXPECT_FALSE(engine::LoggingActivity(nullptr, quiet).CallBool("isPackageInstalled", {"com.x"}));
}

}  // namespace
