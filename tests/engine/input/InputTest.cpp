/*
 * Sends pointer and key events to Input by hand and checks what is reported once frames have run.
 * Events are sent between calls to RunFrames, and the next frame makes them visible. The first
 * test reads the state inside the frame through a Probe component, the others read it from the
 * test after the frame. Each test makes its own World, and the last one checks that a held button
 * does not carry over into a new one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/testing/World.h"

namespace {

using engine::Input;

struct Seen {
  bool down, held, up;
  float axis;
};

// Reads the pointer from inside a frame, as game code does.
struct Probe : engine::Component {
  std::vector<Seen> frames;
  void OnUpdate() override {
    frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                      Input::GetAxis("Mouse X")});
  }
};

TEST(InputTest, PointerFlagsLastOneFrame) {
  engine::testing::World world;
  auto* probe = engine::GameObject::Create("p")->AddComponent<Probe>();
  world.RunFrames(1);
  // The first frame gets the probe running; its entry is dropped so that index 0 is the frame
  // after PointerDown.
  probe->frames.clear();
  Input::PointerDown({100, 50});  // a touch landing: no movement
  world.RunFrames(2);
  Input::PointerMove({130, 50});
  world.RunFrames(1);
  Input::PointerMove({125, 80});
  // The release position counts as movement too: from 130 through 125 to 120 is -10 pixels, read
  // as -1, just as the earlier +30 is read as 3.
  Input::PointerUp({120, 80});
  world.RunFrames(2);
  // Two frames, then one, then two; checked first because the loop below indexes five entries.
  ASSERT_EQ(probe->frames.size(), 5u);
  const Seen expected[] = {
      {true, true, false, 0.f},    // went down: held too
      {false, true, false, 0.f},   // still held
      {false, true, false, 3.f},   // moved 30 px right
      {false, false, true, -1.f},  // moved back 10 px and released
      {false, false, false, 0.f},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(probe->frames[i].down, expected[i].down);
    EXPECT_EQ(probe->frames[i].held, expected[i].held);
    EXPECT_EQ(probe->frames[i].up, expected[i].up);
    EXPECT_FLOAT_EQ(probe->frames[i].axis, expected[i].axis);
  }
  EXPECT_EQ(Input::mousePosition(), glm::vec2(120, 80));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
}

TEST(InputTest, TapWithinOneFrameAndKeys) {
  engine::testing::World world;
  Input::PointerDown({0, 0});
  Input::PointerUp({0, 0});
  Input::KeyDown("G");
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Press and release fall into the same frame, so both flags are set while the button no longer
  // counts as held. A quick tap is therefore not lost.
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The key was sent as "G" and is read as "g", so case must not matter.
  EXPECT_TRUE(Input::GetKeyDown("g"));
  EXPECT_TRUE(Input::GetKey("g"));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
  world.RunFrames(1);
  // The down flag lasts one frame, while the key stays held until KeyUp.
  EXPECT_FALSE(Input::GetKeyDown("g"));
  EXPECT_TRUE(Input::GetKey("g"));
  Input::KeyUp("g");
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp("g"));
  EXPECT_FALSE(Input::GetKey("g"));
}

TEST(InputTest, ANewWorldStartsReleased) {
  {
    // This world ends with the button still pressed, at the close of the inner block, before the
    // second world is made.
    engine::testing::World world;
    Input::PointerDown({0, 0});
    world.RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
  }
  engine::testing::World world;
  world.RunFrames(1);
  EXPECT_FALSE(Input::GetMouseButton(0));
  Input::PointerDown({0, 0});
  world.RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // one Deliver hook: the flag survives to be read
}

}  // namespace
