// The shipped game as a player goes through it: the loading screen, the menu, a category and a
// level chosen by pressing buttons, into the level and back to the menu.
#include <gtest/gtest.h>

#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"
#include "screens/LevelButtonController.h"

namespace {

// Only the buttons' paths drive this test, so it needs the shipped scenes to keep these object
// names. The steps build on one another: each one that later steps need is an ASSERT, and a
// failure there ends the trip.
TEST(MenuFlowTest, FromTheLoadingScreenIntoALevelAndBackByPressingButtons) {
  engine::testing::World world;
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
  auto& scenes = world.runtime().scenes();
  world.runtime().LoadFirstScene(scenes.IndexOf(engine::ReadLaunchScene()));
  world.RunFrames(1);
  ASSERT_EQ(scenes.activeSceneName(), "Loading");
  // The limit has to outlast the loading screen's own clock, which is what opens the next scene.
  ASSERT_TRUE(world.RunUntil([&] { return scenes.activeSceneName() == "Main"; }, 60 * 6));
  world.RunSeconds(1);

  // The click's result is taken before the wait, and the wait lets the canvases finish moving, so
  // the next path is pressed on a settled screen.
  const auto press = [&](const char* path) {
    const bool ran = engine::ui::ClickButton(path);
    world.RunSeconds(1.5f);  // the canvases' switch
    return ran;
  };
  ASSERT_TRUE(press("Main/Content/Animating/Play"));
  ASSERT_TRUE(press("Categories/CategoryButton1")) << "the first category";
  auto levels = engine::GameObject::FindObjectsOfType<Kelvora::UI::LevelButtonController>();
  // The count is asserted because the next lines index into the list.
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_TRUE(levels[0]->active());
  EXPECT_FALSE(levels[1]->active()) << "a fresh save locks all but the first";
  ASSERT_TRUE(press("Levels/LevelButton1"));
  ASSERT_EQ(scenes.activeSceneName(), "Game");
  EXPECT_EQ(engine::GameObject::Find("LevelRoot")->transform()->GetChild(0)->gameObject()->name(), "Level 1-1");

  ASSERT_TRUE(press("InGame/Content/Animating/TopBar/Pause"));
  ASSERT_TRUE(press("Pause/Content/Animating/Menu"));
  ASSERT_EQ(scenes.activeSceneName(), "Main");
  EXPECT_TRUE(press("Main/Content/Animating/Play")) << "the menu answers again";
  // The count covers the whole trip, so it is checked last.
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

}  // namespace
