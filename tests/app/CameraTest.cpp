// The fixed game camera: perspective, handedness, and the field in view on any window shape.
#include <gtest/gtest.h>

#include <vector>

#include "app/render/Camera.h"

namespace {

using kelvora::app::render::Camera;

TEST(CameraTest, ProjectsLikeAPinholeCamera) {
  Camera c;
  c.position = {0, 0, -10};
  c.target = {0, 0, 0};
  c.fovY = 90;  // focal length = half the height
  c.width = 200;
  c.height = 100;
  struct Case {
    glm::vec3 world;
    glm::vec2 screen;
    float depth;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {100, 50}, 10},    // the target is the centre
      {{10, 0, 0}, {150, 50}, 10},   // +x is to the right
      {{0, 10, 0}, {100, 0}, 10},    // +y is up (SDL y grows downwards)
      {{10, -10, 10}, {125, 75}, 20},  // twice as far, half as far from the centre
  };
  for (const Case& k : cases) {
    auto p = c.Project(k.world);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->screen.x, k.screen.x, 1e-3);
    EXPECT_NEAR(p->screen.y, k.screen.y, 1e-3);
    EXPECT_NEAR(p->depth, k.depth, 1e-4);
  }
  EXPECT_FALSE(c.Project({0, 0, -10}));  // at the eye
  EXPECT_FALSE(c.Project({0, 0, -20}));  // behind it
}

TEST(CameraTest, GameCameraKeepsTheFieldInView) {
  for (glm::vec2 size : {glm::vec2(540, 960), glm::vec2(960, 540), glm::vec2(300, 1000), glm::vec2(1080, 1920)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    const Camera c = Camera::Game(size.x, size.y);
    const auto cannon = c.Project({0, 0.2f, 0});
    const auto castle = c.Project({0, 0.6f, 13});
    ASSERT_TRUE(cannon && castle);
    // Looking down the lanes from behind the cannon: the castle is further up the screen and smaller.
    EXPECT_LT(castle->screen.y, cannon->screen.y);
    EXPECT_GT(castle->depth, cannon->depth);
    EXPECT_NEAR(cannon->screen.x, size.x / 2, 1e-3);
    // Both ends of the rail and the castle are on the screen, below a top bar of a tenth.
    for (glm::vec3 p : {glm::vec3(-1.13f, 0, 0), glm::vec3(1.13f, 0, 0), glm::vec3(0, 1.2f, 13)}) {
      auto q = c.Project(p);
      ASSERT_TRUE(q);
      EXPECT_GT(q->screen.x, 0);
      EXPECT_LT(q->screen.x, size.x);
      EXPECT_GT(q->screen.y, size.y * 0.1f);
      EXPECT_LT(q->screen.y, size.y);
    }
    const auto left = c.Project({-1.13f, 0, 0}), right = c.Project({1.13f, 0, 0});
    EXPECT_LT(left->screen.x, right->screen.x);
  }
}

}  // namespace
