// Saves cut off by SIGKILL at random moments: a child process saves the record and the prefs in
// a loop, directly and through the disk writer, the parent kills it, then checks that both still load.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/testing/World.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_HAS_ASAN 1
#endif
#endif
#ifndef KV_HAS_ASAN
#define KV_HAS_ASAN 0
#endif

namespace {

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::PrefsStore;
using Kelvora::GameSave::EncryptedJsonSaver;
using Kelvora::GameSave::GameSave;
using Kelvora::GameSave::JsonSaver;

constexpr const char* kRound = "round";

// A record of some kilobytes, so that a kill often lands inside a write.
GameSave Record() {
  GameSave save;
  save.SetPlayerId("kill-test");
  for (int i = 0; i < 60; ++i) save.GetItemSave("item-" + std::to_string(i));
  return save;
}

[[noreturn]] void SaveForever(const fs::path& folder, GameSave save, int round) {
  PrefsStore prefs(folder, false);
  EncryptedJsonSaver saver;
  // Every other round through the disk writer's thread, as the game saves; the rest directly.
  for (;; ++round) {
    save.GetUserPref(kRound, 0).value = static_cast<float>(round);
    prefs.SetInt(kRound, round);
    if (round % 2) {
      saver.SaveBehind(save);
      prefs.SaveOrKeep();
    } else {
      saver.Save(save);
      prefs.Save();
    }
  }
}

}  // namespace

TEST(SaveUnderKill, EveryKillLeavesALoadableSaveAndPrefs) {
  engine::testing::World world;
  const fs::path folder = world.dataDir();
  const fs::path prefsFile = folder / PrefsStore::kFileName;
  const GameSave record = Record();
  std::mt19937 random(29);
  // A few milliseconds cover a save on a quiet machine; a loaded one, or a sanitizer build, can
  // take longer than that to fork and write once. A window of kills in which no save got through
  // widens the delays, so some kills still land between and after writes.
  int maxDelayUs = 2500;
  constexpr int kWindow = 50;
  float roundAtWindowStart = -1;

  // The sanitizer build forks and writes many times slower; a quarter of the kills there still
  // cuts hundreds of writes, and keeps the run well inside its time limit.
#if defined(__SANITIZE_ADDRESS__) || KV_HAS_ASAN
  constexpr int kKills = 250;
#else
  constexpr int kKills = 1000;
#endif
  int kills = 0, unreadableSaves = 0, unreadablePrefs = 0, wentBack = 0;
  float lastRound = -1;
  int lastPrefsRound = -1;
  for (int i = 0; i < kKills; ++i) {
    const int next = static_cast<int>(lastRound) + 1;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        SaveForever(folder, record, next);
      } catch (...) {
      }
      ::_exit(3);  // a save that threw: the parent sees it exit
    }
    if (i > 0 && i % kWindow == 0) {
      if (lastRound <= roundAtWindowStart) maxDelayUs = std::min(maxDelayUs * 2, 20000);
      roundAtWindowStart = lastRound;
    }
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxDelayUs)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own, status " << status;
    ++kills;

    if (fs::exists(JsonSaver::GetSaveFilename())) {
      GameSave loaded;
      try {
        EncryptedJsonSaver().Load(loaded);
        // The old record or a newer one, complete: never an older one.
        const float round = loaded.GetUserPref(kRound, -1).value;
        if (round < lastRound) ++wentBack;
        lastRound = std::max(lastRound, round);
        EXPECT_EQ(loaded.itemDictionary.size(), 60u);
      } catch (const std::exception& e) {
        ++unreadableSaves;
        ADD_FAILURE() << "kill " << i << ": " << e.what();
      }
    }
    {
      PrefsStore prefs(folder);
      prefs.Discard();
      const int round = prefs.GetInt(kRound, -1);
      if (round < lastPrefsRound) ++wentBack;
      lastPrefsRound = std::max(lastPrefsRound, round);
    }
    if (fs::exists(prefsFile.string() + ".unreadable")) {
      ++unreadablePrefs;
      fs::remove(prefsFile.string() + ".unreadable");
    }
    // Each new write clears what the killed ones left: at most the last child's two are there.
    EXPECT_LE(AtomicFile::TempFilesOf(JsonSaver::GetSaveFilename()).size() + AtomicFile::TempFilesOf(prefsFile).size(), 2u);
  }
  std::cout << "kills: " << kills << ", unreadable saves: " << unreadableSaves << ", unreadable prefs: "
            << unreadablePrefs << ", saves that went back: " << wentBack << ", last round saved: " << lastRound
            << ", longest delay: " << maxDelayUs << " us" << std::endl;
  EXPECT_EQ(kills, kKills);
  EXPECT_EQ(unreadableSaves, 0);
  EXPECT_EQ(unreadablePrefs, 0);
  EXPECT_EQ(wentBack, 0);
  EXPECT_GT(lastRound, 0) << "no kill let a save through: the delays are too short to show anything";

  // The next saves go through over whatever the last kill left, and leave nothing behind.
  GameSave after = record;
  after.GetUserPref(kRound, 0).value = lastRound + 1;
  EncryptedJsonSaver().Save(after);
  PrefsStore prefs(folder);
  prefs.SetInt(kRound, lastPrefsRound + 1);
  prefs.Save();
  EXPECT_TRUE(AtomicFile::TempFilesOf(JsonSaver::GetSaveFilename()).empty());
  EXPECT_TRUE(AtomicFile::TempFilesOf(prefsFile).empty());
  GameSave back;
  ASSERT_TRUE(EncryptedJsonSaver().Load(back));
  EXPECT_EQ(back.GetUserPref(kRound, 0).value, lastRound + 1);
}
