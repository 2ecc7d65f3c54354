/*
 * Checks how tweens advance, loop, finish and die by running a test world for a set number of
 * quarter-second frames and comparing the driven values with results worked out by hand. The
 * fixture's tweens read and write one shared value and log their start and completion, so a test
 * can check numbers and the order of callbacks together. Apart from Kill(true), which takes a
 * tween to its end at once, progress comes from RunFrames, and the frame counts within a test add
 * up. The last test builds its own worlds, because it needs one to end before the next begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::RotateMode;
using engine::Tween;
namespace tweens = engine::tweens;

// A quarter-second step keeps the arithmetic exact.
class TweenTest : public ::testing::Test {
 protected:
  // Declared ahead of go because members are built in declaration order, and the object is created
  // in this world. Four frames make one second of game time.
  engine::testing::World world{1234, 0.25f};
  GameObject* go = GameObject::Create("target");
  float value = 0;
  std::vector<std::string> steps;

  // The ease is linear so that the expected value is simply start + (end - start) * time /
  // duration. The lambdas go through this, so a test may change value between frames and the tween
  // sees it when it reads its start. The returned handle lets a test add a delay or loops before
  // the first frame.
  Tween FloatTo(float end, float duration) {
    return tweens::Float(go, [this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear)
        .OnStart([this] { steps.push_back("start"); })
        .OnComplete([this] { steps.push_back("complete"); });
  }
};

// At 0.25 s the delay still runs. At 0.5 s it ends and the tween reads its start, 2, with no
// progress yet. Two frames later it is halfway, 2 + 8 * 0.5 = 6, and at 1.5 s it reaches 10.
TEST_F(TweenTest, RunsFromTheValueAtItsStartAfterTheDelay) {
  Tween t = FloatTo(10, 1).SetDelay(0.5f);
  world.RunFrames(1);
  EXPECT_TRUE(steps.empty()) << "still waiting for its delay";
  value = 2;  // changed during the delay: the tween starts from here
  world.RunFrames(1);
  EXPECT_EQ(steps, std::vector<std::string>{"start"});
  EXPECT_FLOAT_EQ(value, 2);
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(value, 6);
  EXPECT_TRUE(t.IsPlaying());
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_FALSE(t.IsPlaying());
  // Frames past the end show that neither step runs a second time.
  world.RunFrames(4);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "complete"}));
}

// Halfway through, out-quad gives 1 - (1 - 0.5)^2 = 0.75, where a linear ease would give 0.5.
TEST_F(TweenTest, DefaultEaseIsOutQuadOnGameTime) {
  tweens::Float(go, [this] { return value; }, [this](float v) { value = v; }, 1, 1);
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, Loops) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<std::pair<int, float>> frames;  // value after that many frames in total
    bool endsPlaying;
  };
  // A loop takes four frames, so frame 5 is a quarter into the second loop: Restart gives 2.5, and
  // Yoyo, on its way back, 7.5. Incremental starts each loop where the last one ended, so frame 6
  // is 10 + 5 = 15. A count of -1 does not end by itself; in the endless Yoyo, frames 18 and 22
  // both read 5, once on the way out and once on the way back.
  const std::vector<Case> cases = {
      {LoopType::Restart, 2, {{2, 5}, {5, 2.5f}, {8, 10}}, false},
      {LoopType::Yoyo, 2, {{2, 5}, {5, 7.5f}, {8, 0}}, false},  // an even count ends where it began
      {LoopType::Yoyo, 3, {{9, 2.5f}, {12, 10}}, false},
      {LoopType::Incremental, 3, {{2, 5}, {6, 15}, {12, 30}}, false},
      {LoopType::Yoyo, -1, {{16, 0}, {18, 5}, {22, 5}}, true},
      {LoopType::Incremental, -1, {{40, 100}}, true},
  };
  for (const Case& c : cases) {
    value = 0;
    steps.clear();
    Tween t = FloatTo(10, 1).SetLoops(c.loops, c.type);
    int ran = 0;
    for (auto [frame, expected] : c.frames) {
      // The frames in a case are totals, so only the difference from the last check is run.
      world.RunFrames(frame - ran);
      ran = frame;
      EXPECT_FLOAT_EQ(value, expected) << "loop type " << static_cast<int>(c.type) << " x" << c.loops << " frame " << frame;
    }
    EXPECT_EQ(t.IsPlaying(), c.endsPlaying);
    const int completions = static_cast<int>(std::count(steps.begin(), steps.end(), "complete"));
    EXPECT_EQ(completions, c.endsPlaying ? 0 : 1) << "the completion step runs once, after the last loop";
    // An endless tween would otherwise go on writing value during the next case. The finite ones
    // have already ended by now.
    t.Kill();
  }
}

TEST_F(TweenTest, UnscaledTimeIgnoresTheTimeScale) {
  float game = 0;
  Tween scaled = tweens::Float(go, [&] { return game; }, [&](float v) { game = v; }, 1, 1).SetEase(Ease::Linear);
  Tween unscaled = FloatTo(1, 1).SetUnscaled();
  // With game time stopped, four frames still bring one second of unscaled time: enough to finish
  // one tween, while the other makes no progress and stays alive.
  engine::Time::timeScale = 0;
  world.RunFrames(4);
  EXPECT_EQ(game, 0);
  EXPECT_TRUE(scaled.IsPlaying());
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_FALSE(unscaled.IsPlaying());
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  Tween plain = FloatTo(10, 1);
  world.RunFrames(2);
  // A plain kill leaves the value where it stands, 10 * 0.5 = 5, and skips the completion step.
  plain.Kill();
  world.RunFrames(4);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(steps, std::vector<std::string>{"start"});
  EXPECT_FALSE(plain.IsPlaying());

  // Completing a tween that has not started yet runs both of its steps, in order.
  steps.clear();
  // The 3-second delay outlasts the single frame below, so the kill itself has to read the start,
  // 5, and account for all three loops. Each loop adds 20 - 5 = 15, which ends at 50.
  Tween completed = FloatTo(20, 1).SetDelay(3).SetLoops(3, LoopType::Incremental);
  world.RunFrames(1);
  completed.Kill(true);
  EXPECT_FLOAT_EQ(value, 5 + 15 * 3);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "complete"}));
  completed.Kill(true);
  EXPECT_EQ(steps.size(), 2u) << "a finished tween ignores a second kill";

  // An endless one completes at the end of the loop it is in: on its way back, where it began.
  steps.clear();
  value = 0;
  Tween endless = FloatTo(10, 1).SetLoops(-1, LoopType::Yoyo);
  // Five frames are 1.25 s, a quarter of the way back: 10 - 2.5 = 7.5.
  world.RunFrames(5);
  EXPECT_FLOAT_EQ(value, 7.5f);
  endless.Kill(true);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(TweenTest, DiesWithItsTargetWithoutRunningItsSteps) {
  GameObject* other = GameObject::Create("other");
  Tween t = tweens::Float(other, [this] { return value; }, [this](float v) { value = v; }, 10, 1)
                .SetEase(Ease::Linear)
                .OnComplete([this] { steps.push_back("complete"); });
  // Due in the third frame, one frame after its target has gone.
  Tween call = tweens::Call(other, 0.75f, [this] { steps.push_back("call"); });
  world.RunFrames(1);
  engine::Destroy(other);
  world.RunFrames(1);  // destroyed at the end of this frame; it still advanced in it
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_FALSE(t.IsPlaying());
  world.RunFrames(8);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(call.IsPlaying());
}

// Targets that go while tweens have been running undisturbed for frames: between two passes, and
// inside a pass, by an earlier tween's step, before the later tween's turn.
TEST_F(TweenTest, TargetGoneAfterQuietFramesOrMidPassStopsItsTween) {
  // Owned by unique_ptr so that reset() destroys a target on the spot, unlike engine::Destroy,
  // which takes effect at the end of a frame.
  auto between = std::make_unique<engine::Object>();
  auto midPass = std::make_unique<engine::Object>();
  int writesA = 0, writesB = 0;
  // First in line and aimed at an object that stays. It moves 1 per second, so the 2.25 checked
  // after nine frames shows that dropping the other tweens cost it no frame.
  tweens::Field(go, &value, 100, 100).SetEase(Ease::Linear);
  Tween a = tweens::Float(between.get(), [] { return 0.f; }, [&](float) { ++writesA; }, 1, 100)
                .OnComplete([this] { steps.push_back("a"); });
  // Due in the fifth frame, as the fourth ends at 1.0 s. Being created before b puts its turn
  // ahead of b's in the pass.
  tweens::Call(go, 1.1f, [&] { midPass.reset(); });
  Tween b = tweens::Float(midPass.get(), [] { return 0.f; }, [&](float) { ++writesB; }, 1, 100)
                .OnComplete([this] { steps.push_back("b"); });
  world.RunFrames(2);
  between.reset();
  world.RunFrames(2);
  EXPECT_EQ(writesA, 2);
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_EQ(writesB, 4);
  world.RunFrames(1);  // the call runs in this pass and removes b's target before b's turn
  EXPECT_FALSE(b.IsPlaying());
  world.RunFrames(4);
  EXPECT_EQ(writesA, 2);
  EXPECT_EQ(writesB, 4);
  EXPECT_TRUE(steps.empty());
  EXPECT_FLOAT_EQ(value, 100 * 2.25f / 100);
}

TEST_F(TweenTest, StepsMayStartAndKillTweensWhileTweensAdvance) {
  float second = 0;
  // Created before first, so in the second frame it still advances ahead of the kill, which makes
  // two entries in all.
  Tween victim = tweens::Float(go, [] { return 0.f; }, [this](float) { steps.push_back("victim"); }, 1, 10);
  Tween first = FloatTo(1, 0.5f);
  first.OnComplete([&] {
    steps.push_back("complete");
    victim.Kill();
    // Started inside the pass: it advances from the next frame on.
    tweens::Float(go, [&] { return second; }, [&](float v) { second = v; }, 1, 0.5f).SetEase(Ease::Linear);
  });
  world.RunFrames(2);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(victim.IsPlaying());
  // The new tween's first frame covers 0.25 of its 0.5 seconds, so it is halfway.
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(second, 0.5f);
  world.RunFrames(3);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "victim"), 2) << "the victim advanced until it was killed";
}

TEST_F(TweenTest, StepsMayKillTweensLaterInThePassAndThemselves) {
  float other = 0;
  // Empty handles, declared early so that the lambdas can capture them by reference. Both are
  // assigned before a frame runs those lambdas.
  Tween second, selfKilled;
  Tween first = tweens::Call(go, 0.25f, [&] {
    steps.push_back("first");
    second.Kill(true);  // not reached yet in this pass: it starts and completes here
    // Killed before it gets a turn, so even a delay of zero does not run it.
    tweens::Call(go, 0, [&] { steps.push_back("never"); }).Kill();
  });
  second = tweens::Float(go, [&] { return other; }, [&](float v) { other = v; }, 4, 1)
               .OnStart([&] { steps.push_back("second start"); })
               .OnComplete([&] { steps.push_back("second complete"); });
  // The setter adds 1, so that even writing back the start value 0 would show up as 1.
  selfKilled = tweens::Float(go, [this] { return value; }, [this](float v) { value = v + 1; }, 10, 1)
                   .OnStart([&] {
                     steps.push_back("self start");
                     selfKilled.Kill();
                   })
                   .OnComplete([&] { steps.push_back("self complete"); });
  world.RunFrames(6);
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "second start", "second complete", "self start"}));
  EXPECT_EQ(other, 4);
  EXPECT_EQ(value, 0) << "killed in its own start step, it never wrote";
  EXPECT_EQ(engine::TweenManager::Current()->activeCount(), 0);
  EXPECT_FALSE(first.IsPlaying());
}

TEST_F(TweenTest, EveryKindOfValueGoesHalfwayThenToItsEnd) {
  auto* ui = GameObject::Create("panel", nullptr, true);
  auto* image = ui->AddComponent<engine::ui::Image>();
  auto* rt = ui->rectTransform();
  glm::vec2 v2(0.f);
  glm::vec3 v3(0.f);
  engine::Color colour = engine::Color::White();
  using Floats = std::vector<float>;
  struct Case {
    const char* name;
    // A function, so that each tween is created only in its case's turn and starts from what the
    // earlier cases left behind. The order of the cases therefore matters.
    std::function<Tween()> start;
    std::function<Floats()> read;
    Floats mid, end;
  };
  auto rgba = [](engine::Color c) { return Floats{c.r, c.g, c.b, c.a}; };
  auto xyz = [](glm::vec3 v) { return Floats{v.x, v.y, v.z}; };
  // The numbers are exact in binary, so whole lists can be compared without a tolerance. Scale
  // starts from 1, so its y passes (1 + 5) / 2 = 3. The anchor case starts from 0, which needs the
  // move before it to leave anchoredPosition alone.
  const std::vector<Case> cases = {
      {"vector2", [&] { return tweens::Vector2(go, [&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, {2, -4}, 1); },
       [&] { return Floats{v2.x, v2.y}; }, {1, -2}, {2, -4}},
      {"vector3", [&] { return tweens::Vector3(go, [&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, {2, 4, 6}, 1); },
       [&] { return xyz(v3); }, {1, 2, 3}, {2, 4, 6}},
      {"colour", [&] { return tweens::Colour(go, [&] { return colour; }, [&](engine::Color c) { colour = c; }, engine::Color::Clear(), 1); },
       [&] { return rgba(colour); }, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}},
      {"image alpha", [&] { return tweens::Alpha(image, 0, 1); }, [&] { return rgba(image->color); }, {1, 1, 1, 0.5f}, {1, 1, 1, 0}},
      {"image colour", [&] { return tweens::Colour(image, engine::Color{0, 1, 0, 1}, 1); }, [&] { return rgba(image->color); },
       {0.5f, 1, 0.5f, 0.5f}, {0, 1, 0, 1}},  // from the alpha 0 left by the case above
      {"scale per axis", [&] { return tweens::Scale(rt, glm::vec3(3, 5, 7), 1); }, [&] { return xyz(rt->localScale); },
       {2, 3, 4}, {3, 5, 7}},
      {"move", [&] { return tweens::Move(rt, glm::vec3(2, 2, -2), 1); }, [&] { return xyz(rt->localPosition); },
       {1, 1, -1}, {2, 2, -2}},
      {"anchor", [&] { return tweens::Anchor(rt, {10, 20}, 1); },
       [&] { return Floats{rt->anchoredPosition.x, rt->anchoredPosition.y}; }, {5, 10}, {10, 20}},
  };
  for (const Case& c : cases) {
    Tween t = c.start().SetEase(Ease::Linear);
    world.RunFrames(2);
    EXPECT_EQ(c.read(), c.mid) << c.name;
    world.RunFrames(2);
    EXPECT_EQ(c.read(), c.end) << c.name;
    EXPECT_FALSE(t.IsPlaying()) << c.name;
  }
}

TEST_F(TweenTest, RotationAboutZ) {
  struct Case {
    float from, to;
    RotateMode mode;
    float expected;
  };
  // 350 and 10 lie 20 degrees apart across zero, so the shortest way passes 0 at its middle, where
  // plain interpolation would pass 180. Relative adds to the start: 90 + 45 = 135.
  const std::vector<Case> cases = {
      {350, 10, RotateMode::Shortest, 10},
      {10, 350, RotateMode::Shortest, -10},
      {0, 720, RotateMode::Beyond360, 720},
      {90, 45, RotateMode::Relative, 135},
  };
  auto* t = go->transform();
  for (const Case& c : cases) {
    t->SetLocalEulerAngles({0, 0, c.from});
    Tween tw = tweens::RotateZ(t, c.to, 1, c.mode).SetEase(Ease::Linear);
    world.RunFrames(2);
    const float mid = t->localEulerAngles().z;
    world.RunFrames(2);
    EXPECT_FALSE(tw.IsPlaying());
    // Brings the start to the same side of zero as the expected end, so 350 becomes -10 and
    // averages with 10 to 0.
    const float start = c.from > 180 ? c.from - 360 : c.from;
    // Adding 540 before fmod and taking off 180 after it folds the midpoint into -180 to 180. From
    // 90 to 135 the midpoint is 112.5: 652.5 becomes 292.5, then 112.5 again.
    float expectMid = std::fmod((start + c.expected) / 2 + 540.f, 360.f) - 180.f;
    if (c.mode == RotateMode::Beyond360) expectMid = 0;  // halfway through two turns
    // The remainder drops whole turns, so a reading of 350 matches an expected -10.
    EXPECT_NEAR(std::remainder(mid - expectMid, 360.f), 0, 1e-3f) << c.from << " -> " << c.to;
    EXPECT_NEAR(std::remainder(t->localEulerAngles().z - c.expected, 360.f), 0, 1e-3f);
  }
}

TEST_F(TweenTest, IncrementalRotationAddsEachLoop) {
  auto* t = go->transform();
  // The handle is dropped here and the tween runs on without it. Twenty whole loops add 200
  // degrees and the last half loop 5, which makes 205.
  tweens::RotateZ(t, 10, 1, RotateMode::Beyond360).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  world.RunFrames(4 * 20 + 2);  // 20.5 seconds
  EXPECT_NEAR(std::remainder(t->localEulerAngles().z - 205.f, 360.f), 0, 1e-2f);
}

TEST_F(TweenTest, ShortcutsDriveTheirComponents) {
  auto* ui = GameObject::Create("panel", nullptr, true);
  auto* group = ui->AddComponent<engine::ui::CanvasGroup>();
  auto* rt = ui->rectTransform();
  rt->anchoredPosition = {3, 4};
  tweens::Alpha(group, 0, 1).SetEase(Ease::Linear);
  tweens::Scale(rt, 2, 1).SetEase(Ease::Linear);
  // Only y is driven: from 4 to -250 it passes -123 halfway, while x keeps its 3.
  tweens::AnchorY(rt, -250, 1).SetEase(Ease::Linear);
  world.RunFrames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_EQ(rt->localScale, glm::vec3(1.5f));
  EXPECT_EQ(rt->anchoredPosition, glm::vec2(3, -123));
  world.RunFrames(2);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(rt->anchoredPosition, glm::vec2(3, -250));
}

TEST(TweenRuntimeTest, EachRuntimeHasItsOwnTweens) {
  Tween old;
  {
    // This world ends at the closing brace, long before the call is due, while the handle outside
    // lives on.
    engine::testing::World first(1, 0.25f);
    old = tweens::Call(GameObject::Create("a"), 10, [] {});
    EXPECT_TRUE(old.IsPlaying());
  }
  engine::testing::World second(1, 0.25f);
  EXPECT_FALSE(old.IsPlaying());
  old.Kill(true);
  int calls = 0;
  Tween fresh = tweens::Call(GameObject::Create("b"), 0.5f, [&] { ++calls; });
  // The count is one because the earlier world's unfinished call does not carry over into this
  // manager.
  EXPECT_EQ(engine::TweenManager::Current()->activeCount(), 1);
  second.RunFrames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fresh.IsPlaying());
}

}  // namespace
