// Every shipped level, played by a scripted player who holds the pointer down and sweeps the
// cannon to and fro across the gates.
#include "CrowdFixture.h"

#include <cmath>

#include "gameplay/crowd/CannonController.h"

namespace {

struct Result {
  bool won = false;
  bool lost = false;
  float seconds = 0;
};

class PlayTest : public CrowdTest, public ::testing::WithParamInterface<const char*> {
 protected:
  Result Play(const std::string& level, float limit) {
    Load(level)->Instantiate();
    world.RunFrames(1);
    CannonController* cannon = CannonController::instance.get();
    EXPECT_TRUE(cannon);
    if (!cannon) return {};
    const float perPixel = 0.1f * 10.f * 0.017453292f;
    Press();
    Result r;
    for (int frame = 0; frame < static_cast<int>(limit * 60); ++frame) {
      const float t = frame / 60.f;
      const float target = 0.65f * std::sin(t * 2.f * 3.14159265f / 3.f);
      MoveBy((target - cannon->direction.x) / perPixel);
      world.RunFrames(1);
      if (!fails.empty()) {
        r.lost = true;
        r.seconds = t;
        break;
      }
      if (cannon->over) {
        r.won = true;
        r.seconds = t;
        break;
      }
    }
    Release();
    return r;
  }
};

TEST_P(PlayTest, WonWithin120Seconds) {
  const Result r = Play(GetParam(), 120.f);
  EXPECT_TRUE(r.won) << (r.lost ? "lost after " : "still playing after ") << r.seconds << " s";
  // The levels are tuned to last 20 to 60 seconds for a steady player.
  EXPECT_GE(r.seconds, 20.f);
  EXPECT_LE(r.seconds, 60.f);
  // Every castle fell, each reporting a completed level.
  int castles = 0;
  for (Caslte* c : engine::GameObject::FindObjectsOfType<Caslte>()) {
    EXPECT_TRUE(c->completed);
    ++castles;
  }
  EXPECT_EQ(completes, castles);
  RecordProperty("seconds", std::to_string(r.seconds));
  std::printf("%s won in %.1f s\n", GetParam(), r.seconds);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayTest,
                         ::testing::Values("templates/levels/Level1-1.json", "templates/levels/Level1-2.json",
                                           "templates/levels/Level1-3.json", "templates/levels/Level2-1.json",
                                           "templates/levels/Level2-2.json", "templates/levels/Level2-3.json"));

}  // namespace
