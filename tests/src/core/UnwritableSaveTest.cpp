// A full phone or a data folder without write access must still let the player win.
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/testing/World.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"
#include "persistence/GameSaveManager.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using Kelvora::Manager::GameEvent;
using Kelvora::Manager::KelvoManager;

// Knocks the castle of the running level down.
void TopplesTheCastle() {
  GameObject* castle = GameObject::Find("Caslte");
  ASSERT_TRUE(castle);
  for (int i = 0; i < 10000; ++i) castle->SendMessageUpwards("reducecasltecount");
}

TEST(UnwritableSave, TheLevelIsWonAndItsResultSavedOnceTheFolderIsWritableAgain) {
  engine::testing::World world;
  // Root passes any permission check: a data folder beneath a plain file can never be written.
  const fs::path blocker = world.dataDir() / "blocked";
  engine::Files::WriteAllText(blocker, "");
  engine::Paths::SetPersistentDataPath(blocker / "data");
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
  world.ClearLog();
  world.runtime().LoadFirstScene(0);
  world.RunFrames(2);
  int completes = 0;
  GameEvent::LevelComplete.Add([&] { ++completes; });
  const auto win = [&] {
    world.RunFrames(2);
    TopplesTheCastle();
    world.RunFrames(2);
  };

  GameEvent::CategorySelected.Invoke(0);
  GameEvent::LevelSelected.Invoke(0);
  GameEvent::GameStarted.Invoke();
  win();
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "save not written"), 1);
  KelvoManager* manager = KelvoManager::instance();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetLevelSave(0)->value, 1.f);

  // Room again: the next save writes the first level's result along with its own.
  fs::remove(blocker);
  fs::create_directories(blocker / "data");
  GameEvent::ForwardLevel.Invoke();
  win();
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "save not written"), 1);
  Kelvora::GameSave::GameSave onDisk;
  ASSERT_TRUE(Kelvora::GameSave::EncryptedJsonSaver().Load(onDisk));
  EXPECT_EQ(onDisk.GetUserPref(manager->GetLevelName(0, 0), -1).value, 1.f);
  EXPECT_EQ(onDisk.GetUserPref(manager->GetLevelName(0, 1), -1).value, 1.f);
}

}  // namespace
