#pragma once
// The large save record the benchmarks load and write: 10,000 prefs, 1,000 items and 100
// achievements, as a player who has played for a long time might carry.
#include <filesystem>
#include <functional>
#include <string>

#include "app/Session.h"

#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

/// The device the benchmarks' saves belong to (the key is derived from it).
inline const std::string kBenchDevice = "0f3c5e7a9b1d2f4a6c8e0a2b4d6f8a1c";

inline void FillLargeRecord(Kelvora::GameSave::GameSave& record) {
  for (int c = 0; c < 10; ++c)
    for (int l = 0; l < 1000; ++l) record.GetUserPref("level-" + std::to_string(c) + "-" + std::to_string(l), 0.5f + l * 0.25f);
  for (int i = 0; i < 1000; ++i) record.GetItemSave("item-" + std::to_string(i)).level = i % 7;
  for (int i = 0; i < 100; ++i) record.GetAchievementSave("achievement-" + std::to_string(i)).progress = i;
}

/// A session as `kelvora run --headless` starts one, on the data folder `dir` as `kBenchDevice`;
/// from the launch scene (the loading screen), or else from the first scene straight to the menu.
inline kelvora::app::SessionOptions BenchSession(const std::filesystem::path& dir, bool throughLoading) {
  kelvora::app::SessionOptions options;
  options.common.dataDir = dir.string();
  options.common.deviceId = kBenchDevice;
  options.common.content = KELVORA_SOURCE_DIR "/content";
  if (!throughLoading) options.scene = "Start";
  return options;
}

/// Steps until the main menu has had its first frame; the frames stepped, or -1 when it never came.
inline int StepToMenu(kelvora::app::Session& session, const std::function<void()>& frame) {
  const auto& scenes = session.runtime().scenes();
  for (int frames = 1; frames <= 2000; ++frames) {
    const bool menuFrame = scenes.activeSceneName() == "Main";  // loaded at the end of the last frame
    frame();
    if (menuFrame) return frames;
  }
  return -1;
}

/// The save of a player who has played long: the large record written with the game's own saver,
/// then one start of the game over it, which adds what the game keeps (the shop's defaults, the
/// player's log) and writes it back. The data folder stays set to `dir`.
inline bool WriteLargeSave(const std::filesystem::path& dir) {
  engine::Paths::SetPersistentDataPath(dir);
  engine::Device::SetDeviceId(kBenchDevice);
  {
    Kelvora::GameSave::GameSave record;
    record.SetPlayerId(kBenchDevice);
    FillLargeRecord(record);
    Kelvora::GameSave::EncryptedJsonSaver().Save(record);
  }
  kelvora::app::Session session(BenchSession(dir, false));
  return session.started() && StepToMenu(session, [&] { session.Step(); }) > 0;
}
