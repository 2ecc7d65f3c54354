/*
 * Checks how the manager picks its levels at start, stores changes and fades the music. Make()
 * only fills in the fields; the levels are loaded in the first frame run after it, so a test can
 * still set preferences or drop the mixer in between. Results are read in three places: the
 * manager's fields, the mixer's parameters through Level(), and the preference file through
 * OnDisk(). The fade tests sample the mixer frame by frame with Watch() and compare the list of
 * steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/AudioManager.h"
#include "engine/base/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

using Kelvora::Audio::AudioManager;

class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    mixer = engine::AudioMixer::Create("Main");
    mixer->ExposeVolume("MusicVolume", mixer->AddGroup("Music"));
    mixer->ExposeVolume("SFXVolume", mixer->AddGroup("SFX"));
  }
  AudioManager* Make() {
    auto* m = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    m->audioMixer = mixer;
    m->musicMixerParameter = "MusicVolume";
    m->sfxMixerParameter = "SFXVolume";
    m->musicPrefsKey = "MUSIC_VOLUME";
    m->sfxPrefsKey = "SFX_VOLUME";
    m->musicDefaultValue = -10;
    m->sfxDefaultValue = -5;
    return m;
  }
  // Starts from NAN, which equals nothing, so a parameter the mixer does not write makes every
  // EXPECT_EQ on the result fail.
  float Level(const char* parameter) const {
    float v = NAN;
    mixer->GetFloat(parameter, v);
    return v;
  }
  // A store reading the file on disk, to see what reached it.
  engine::PrefsStore OnDisk() { return engine::PrefsStore(world.dataDir()); }

  engine::testing::World world;
  std::shared_ptr<engine::AudioMixer> mixer;
};

TEST_F(AudioManagerTest, FirstStartAppliesTheDefaultsAndStoresNothing) {
  auto* m = Make();
  world.RunFrames(1);
  EXPECT_EQ(m->musicValue, -10.f);
  EXPECT_EQ(m->sfxValue, -5.f);
  EXPECT_EQ(Level("MusicVolume"), -10.f);
  EXPECT_EQ(Level("SFXVolume"), -5.f);
  EXPECT_FALSE(engine::Prefs::HasKey("MUSIC_VOLUME"));
  EXPECT_FALSE(engine::Prefs::HasKey("SFX_VOLUME"));
  // Nothing was flushed either: starting with the defaults does not even create the file.
  EXPECT_FALSE(std::filesystem::exists(world.dataDir() / engine::PrefsStore::kFileName));
}

TEST_F(AudioManagerTest, StoredLevelsWinOverTheDefaults) {
  engine::Prefs::SetFloat("MUSIC_VOLUME", -80);
  engine::Prefs::SetFloat("SFX_VOLUME", -20);
  auto* m = Make();
  world.RunFrames(1);
  EXPECT_EQ(m->musicValue, -80.f);
  EXPECT_EQ(Level("MusicVolume"), -80.f);
  EXPECT_EQ(Level("SFXVolume"), -20.f);
}

TEST_F(AudioManagerTest, UpdatesApplyStoreAndFlush) {
  auto* m = Make();
  world.RunFrames(1);
  m->UpdateMusicVol(-30);
  m->UpdateSFXVol(-40);
  EXPECT_EQ(m->musicValue, -30.f);
  EXPECT_EQ(m->sfxValue, -40.f);
  EXPECT_EQ(Level("MusicVolume"), -30.f);
  EXPECT_EQ(Level("SFXVolume"), -40.f);
  // Reads the file afresh, since Prefs itself would return the new values even if they had not
  // been flushed.
  auto disk = OnDisk();
  EXPECT_EQ(disk.GetFloat("MUSIC_VOLUME", 1), -30.f);
  EXPECT_EQ(disk.GetFloat("SFX_VOLUME", 1), -40.f);
}

TEST_F(AudioManagerTest, WithoutAMixerLevelsAreStillKept) {
  auto* m = Make();
  m->audioMixer = nullptr;
  world.RunFrames(1);
  m->UpdateMusicVol(-12);
  m->MuteMusic(true);
  // Longer than the one-second fade, so every step of it runs without a mixer. The stored level is
  // still -12 afterwards, as muting does not write the preferences.
  world.RunSeconds(1.2f);
  EXPECT_EQ(OnDisk().GetFloat("MUSIC_VOLUME", 1), -12.f);
}

struct Change {
  double at;
  float level;
};

// Every change of the music level, frame by frame, with the real time it was seen at.
std::vector<Change> Watch(engine::testing::World& world, const engine::AudioMixer& mixer, float seconds) {
  std::vector<Change> seen;
  // NAN differs from any level, so the first pass always records one entry. That makes the
  // starting level seen[0], ahead of the steps of the fade.
  float last = NAN;
  for (float t = 0; t < seconds; t += world.frameStep()) {
    float v;
    mixer.GetFloat("MusicVolume", v);
    if (v != last) seen.push_back({world.runtime().realTime(), v});
    last = v;
    world.RunFrames(1);
  }
  return seen;
}

TEST_F(AudioManagerTest, FadingOutStepsToSilenceOverASecondOfRealTime) {
  auto* m = Make();
  // Set after Make() but before the first frame, which is when the manager reads it. Starting at 0
  // makes the steps whole numbers.
  engine::Prefs::SetFloat("MUSIC_VOLUME", 0);
  world.RunFrames(1);
  engine::Time::timeScale = 0;  // a paused game still fades
  m->MuteMusic(true);
  auto seen = Watch(world, *mixer, 2.f);
  // Eleven entries are the starting level and ten steps. From 0 down to -80 each step is -8, so
  // entry 3 must be -24, seen about 0.3 s after the first.
  ASSERT_EQ(seen.size(), 11u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].level, -8.f * static_cast<float>(i)) << i;
    // The tolerance is there because a step is only noticed at the next frame that is sampled.
    EXPECT_NEAR(seen[i].at - seen[0].at, 0.1 * static_cast<double>(i), 0.02) << i;
  }
  // A fade moves the mixer only. The player's own level stays in the field and in the preferences,
  // which is what a later fade in returns to.
  EXPECT_EQ(m->musicValue, 0.f);
  EXPECT_EQ(engine::Prefs::GetFloat("MUSIC_VOLUME", 1), 0.f);
}

TEST_F(AudioManagerTest, FadingBackInEndsExactlyAtThePlayersLevel) {
  auto* m = Make();
  world.RunFrames(1);
  // A level whose tenths do not add up exactly in floats: summed, the steps overshoot and the
  // fade stops a step early (at -72.77 dB out, -14.93 dB back in).
  m->UpdateMusicVol(-7.7f);
  m->MuteMusic(true);
  auto out = Watch(world, *mixer, 1.5f);
  // From -7.7 to -80 is 72.3 dB, so a step is 7.23 dB. A fade that stopped a step early would give
  // ten entries, and the exact comparison of the last level would fail too.
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out.back().level, -80.f);
  m->MuteMusic(false);
  auto in = Watch(world, *mixer, 1.5f);
  ASSERT_EQ(in.size(), 11u);
  EXPECT_EQ(in.front().level, -80.f);
  EXPECT_EQ(in.back().level, -7.7f);
  EXPECT_EQ(m->musicValue, -7.7f);
}

// With the player's level already at -80 the fade has no distance to cover, and it keeps running.
// After five seconds a level of 0 set by hand is back at -80 within 0.15 s, which is time for at
// least one more step of 0.1 s.
TEST_F(AudioManagerTest, AFadeFromSilenceToSilenceNeverEnds) {
  auto* m = Make();
  engine::Prefs::SetFloat("MUSIC_VOLUME", -80);
  world.RunFrames(1);
  m->MuteMusic(true);
  world.RunSeconds(5);
  mixer->SetFloat("MusicVolume", 0);
  world.RunSeconds(0.15f);
  EXPECT_EQ(Level("MusicVolume"), -80.f);
}

}  // namespace
