// The shipped scenes: from the first scene through the menu's start into a built level.
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/testing/World.h"
#include "gameplay/crowd/AudioManager.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/crowd/Caslte.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;

TEST(ShippedGameTest, TheMenuStartsTheChosenLevel) {
  engine::testing::World world;
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
  world.runtime().LoadFirstScene(0);
  world.RunFrames(2);
  ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Main");
  GameEvent::CategorySelected.Invoke(1);
  GameEvent::LevelSelected.Invoke(4);  // past the three templates: the second one again
  GameEvent::GameStarted.Invoke();
  world.RunFrames(2);
  ASSERT_EQ(world.runtime().scenes().activeSceneName(), "Game");
  GameObject* root = GameObject::Find("LevelRoot");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->transform()->childCount(), 1);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Level 2-2");
  EXPECT_TRUE(CannonController::instance);
  EXPECT_EQ(GameObject::FindObjectsOfType<Caslte>().size(), 1u);
  ASSERT_TRUE(AudioManager::instance);
  ASSERT_EQ(AudioManager::instance->sounds.size(), 1u);
  EXPECT_TRUE(AudioManager::instance->sounds[0].clip);

  // A restart builds a fresh copy; the sound manager stays the one it was.
  AudioManager* audio = AudioManager::instance.get();
  GameEvent::RestartLevel.Invoke();
  world.RunFrames(2);
  EXPECT_EQ(AudioManager::instance.get(), audio);
  EXPECT_EQ(GameObject::FindObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_EQ(GameObject::Find("LevelRoot")->transform()->childCount(), 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

}  // namespace
