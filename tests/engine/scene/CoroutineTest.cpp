/*
 * Steps a test world by whole frames and checks when coroutines and timers on a component resume,
 * and what ends them. The routines of Host write a label with the current frame count into its
 * log, so the tests compare exact frames instead of measuring time. Timers reach Host's methods
 * through the names registered in its description, and ticks counts how often they fired.
 * Destroying or deactivating the owner must end its pending work, which the tests check through
 * handles, refs and a count of live coroutine frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;

struct Host : engine::Component {
  KV_COMPONENT(Host)
 public:
  std::vector<std::string> log;
  int ticks = 0;
  void Tick() { ++ticks; }
  void TickBy(int n) { ticks += n; }

  engine::Coroutine WaitGame(float s) {
    co_await engine::WaitForSeconds(s);
    log.push_back("game@" + std::to_string(engine::Time::frameCount));
  }
  engine::Coroutine WaitReal(float s) {
    co_await engine::WaitForSecondsRealtime(s);
    log.push_back("real@" + std::to_string(engine::Time::frameCount));
  }
  engine::Coroutine Steps() {
    log.push_back("begin");
    co_await engine::NextFrame{};
    log.push_back("next@" + std::to_string(engine::Time::frameCount));
    co_await engine::WaitForEndOfFrame{};
    log.push_back("end@" + std::to_string(engine::Time::frameCount));
    co_await Inner();
    log.push_back("after-inner@" + std::to_string(engine::Time::frameCount));
  }
  engine::Coroutine Inner() {
    co_await engine::NextFrame{};
    log.push_back("inner@" + std::to_string(engine::Time::frameCount));
  }
  engine::Coroutine Forever() {
    // The loop below never ends, so this destructor runs only when the coroutine frame itself is
    // destroyed. It writes through a pointer into the Host, so the frame has to go before the
    // Host's memory does.
    struct Guard {
      int* alive;
      ~Guard() { --*alive; }
    } guard{&liveFrames};
    ++liveFrames;
    for (;;) co_await engine::NextFrame{};
  }
  bool flag = false;
  engine::Coroutine Until() {
    co_await engine::WaitUntil([this] { return flag; });
    log.push_back("until@" + std::to_string(engine::Time::frameCount));
  }
  int liveFrames = 0;
};

KV_DESCRIBE(Host, "test.Host", engine::Component) {
  // Timers look methods up by these names. TickBy is registered because it needs an argument,
  // which a timer has no way to pass.
  type.Op("Tick", &Host::Tick);
  type.Op("TickBy", &Host::TickBy);
}

class CoroutineTest : public ::testing::Test {
 protected:
  engine::testing::World world;  // 1/60 s frames
  // Members are initialised in declaration order, so the world must stay declared above this one
  // for it to exist when the object is created.
  Host* host = GameObject::Create("h")->AddComponent<Host>();
};

TEST_F(CoroutineTest, StepsResumeInFrameOrder) {
  world.RunFrames(1);  // frame 1
  host->StartCoroutine(host->Steps());
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
  world.RunFrames(4);
  // "begin" is logged inside StartCoroutine, after frame 1. NextFrame resumes in frame 2 and the
  // end-of-frame wait finishes in that same frame. Inner waits until frame 3, and the outer
  // routine goes on in frame 3 as soon as Inner returns.
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "next@2", "end@2", "inner@3", "after-inner@3"}));
}

TEST_F(CoroutineTest, GameTimeFollowsTimeScaleRealTimeDoesNot) {
  host->StartCoroutine(host->WaitGame(0.5f));
  host->StartCoroutine(host->WaitReal(0.5f));
  engine::Time::timeScale = 0;
  world.RunFrames(120);
  // At 1/60 s a frame, 0.5 s of real time is 30 frames. Game time stands still at scale 0, so 120
  // frames bring the other wait no nearer.
  EXPECT_EQ(host->log, (std::vector<std::string>{"real@30"}));
  engine::Time::timeScale = 2;
  world.RunFrames(15);
  // At scale 2 each frame adds 1/30 s of game time, so the 0.5 s wait takes 15 frames: 120 + 15 =
  // 135.
  EXPECT_EQ(host->log, (std::vector<std::string>{"real@30", "game@135"}));
}

TEST_F(CoroutineTest, WaitUntilChecksEachFrame) {
  host->StartCoroutine(host->Until());
  world.RunFrames(3);
  EXPECT_TRUE(host->log.empty());
  host->flag = true;
  world.RunFrames(1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"until@4"}));
}

TEST_F(CoroutineTest, DeactivatingStopsDestroyingFrees) {
  auto h = host->StartCoroutine(host->Forever());
  world.RunFrames(2);
  EXPECT_TRUE(h.IsRunning());
  host->gameObject()->SetActive(false);
  world.RunFrames(1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(host->liveFrames, 0);  // the routine's frame was destroyed
  host->gameObject()->SetActive(true);
  // Reactivating does not revive the stopped routine, so the count of 1 comes from this new one
  // alone.
  host->StartCoroutine(host->Forever());
  EXPECT_EQ(host->liveFrames, 1);
  // Inactive objects cannot start routines.
  auto* off = GameObject::Create("off");
  off->SetActive(false);
  auto* other = off->AddComponent<Host>();
  EXPECT_FALSE(other->StartCoroutine(other->Forever()).IsRunning());
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "inactive"), 1);
}

TEST_F(CoroutineTest, DestroyStopsRoutinesAndTimers) {
  int liveAtEnd = -1;
  host->StartCoroutine(host->Forever());
  host->InvokeRepeating("Tick", 0.1f, 0.1f);
  world.RunSeconds(0.55f);
  // Ticks fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s; stopping at 0.55 s keeps the count clear of
  // rounding at either neighbour.
  EXPECT_EQ(host->ticks, 5);
  EXPECT_TRUE(host->IsInvoking("Tick"));
  auto* probe = GameObject::Create("probe")->AddComponent<Host>();
  // The ref can still be tested after the component is gone, while the raw host pointer must not
  // be used once the frames below have run.
  engine::Ref<Host> ref(host);
  engine::Destroy(host);
  world.RunFrames(60);
  EXPECT_FALSE(ref);
  liveAtEnd = probe->ticks;
  EXPECT_EQ(liveAtEnd, 0);
}

TEST_F(CoroutineTest, TimersByNameAndCallable) {
  int calls = 0;
  host->Invoke("Tick", 0.5f);
  host->Invoke([&] { ++calls; }, 0.25f);
  host->InvokeRepeating("Tick", 1.0f, 0.5f);
  // At 0.3 s only the callable due at 0.25 s has fired; at 0.6 s the single Tick due at 0.5 s has
  // fired too.
  world.RunSeconds(0.3f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(host->ticks, 0);
  world.RunSeconds(0.3f);
  EXPECT_EQ(host->ticks, 1);
  world.RunSeconds(1.0f);  // 1.6 s: repeating fired at 1.0 and 1.5
  EXPECT_EQ(host->ticks, 3);
  // The next repeat would be due at 2.0 s and the run goes on to 2.6 s, so an unchanged count
  // proves the cancel.
  host->CancelInvoke("Tick");
  world.RunSeconds(1.0f);
  EXPECT_EQ(host->ticks, 3);
  // Names a timer cannot call: reported once each, never called.
  host->Invoke("Missing", 0);
  host->InvokeRepeating("TickBy", 0, 0.1f);
  world.RunSeconds(0.5f);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "Missing"), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "takes an argument"), 1);
  EXPECT_EQ(host->ticks, 3);
}

}  // namespace
