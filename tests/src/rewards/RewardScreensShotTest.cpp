// The three screens drawn as a player sees them; with KELVORA_SHOT_DIR set the frames are kept
// as PNGs (the daily reward, the wheel mid-spin, the reward screen once its box has opened).
#include <cstdlib>
#include <filesystem>

#include "app/render/Offscreen.h"
#include "engine/platform/Device.h"
#include "src/rewards/RewardsFixture.h"

namespace rewards_test {
namespace {

// Pixels of `t` in the rectangle that differ from its first pixel there.
int Varied(const engine::Texture& t, int x0, int y0, int x1, int y1) {
  auto at = [&](int x, int y) { return &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4]; };
  const uint8_t* ref = at(x0, y0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += std::memcmp(at(x, y), ref, 3) != 0;
  return n;
}

TEST_F(RewardsTest, TheScreensAsDrawn) {
  engine::Device::SetScreenSize(540, 960);
  kelvora::app::render::Offscreen screen(540, 960);
  ASSERT_TRUE(screen.ok());
  const char* dir = std::getenv("KELVORA_SHOT_DIR");
  auto shot = [&](const char* name) {
    screen.Draw();
    const engine::Texture t = screen.Capture();
    if (dir) screen.Screenshot(std::filesystem::path(dir) / name);
    return t;
  };
  SetBalance(1, 1);

  manager()->ShowDailyReward(nullptr);
  world.RunSeconds(3.f);
  EXPECT_GT(Varied(shot("daily-reward.png"), 40, 200, 500, 760), 10000);
  Find<Daily>()->ClaimEx();
  world.RunSeconds(2.5f);
  EXPECT_GT(Varied(shot("reward-screen.png"), 100, 300, 440, 700), 10000);
  Find<Reward>()->Close();
  world.RunFrames(1);

  manager()->ShowSpinWheel(nullptr);
  world.RunSeconds(0.5f);
  shot("spin-wheel.png");
  ASSERT_TRUE(engine::ui::ClickButton("SpinWheel/Content/Animating/SpinTicket"));
  world.RunSeconds(1.5f);
  EXPECT_GT(Varied(shot("spin-wheel-spinning.png"), 40, 200, 500, 700), 10000);
  world.RunSeconds(6.f);
  shot("spin-wheel-reward.png");
}

}  // namespace
}  // namespace rewards_test
