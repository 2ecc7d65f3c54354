/*
 * Runs against the content folder that ships with the game, not against objects built by the test.
 * It checks the format and length of the clips, then instantiates the audio template and follows
 * its references from player and manager to sources, groups and mixer. The last test asks for
 * assets by bad names and looks at the error text handed back.
 */
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/AudioPlayer.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/testing/World.h"

namespace {

using namespace Kelvora::Audio;

class ShippedAudioTest : public ::testing::Test {
 protected:
  // The root is set before each test, as every load below is resolved against it.
  void SetUp() override { engine::Assets::SetRoot(std::string(KELVORA_SOURCE_DIR) + "/content"); }
  engine::testing::World world;
};

TEST_F(ShippedAudioTest, ClipsAreShortMonoAndTheMusicLoops) {
  for (const char* name : {"button", "pop", "win", "lose", "reward", "wheel", "activate", "unlock", "upgrade"}) {
    SCOPED_TRACE(name);
    auto clip = engine::Assets::Load<engine::AudioClip>(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LE(clip->length(), 0.5f);
  }
  auto music = engine::Assets::Load<engine::AudioClip>("music");
  ASSERT_NE(music, nullptr);
  // At 8 s the music is also exempt from the half-second limit that the effects above must keep.
  EXPECT_FLOAT_EQ(music->length(), 8.f);
  // The loop point: both ends are near silence, so the seam does not click.
  EXPECT_LT(std::abs(music->data().front()), 0.05f);
  EXPECT_LT(std::abs(music->data().back()), 0.05f);
}

TEST_F(ShippedAudioTest, TheAudioTemplateWiresMixerSourcesAndClips) {
  auto tpl = engine::Assets::LoadTemplate("templates/audio/Audio.json");
  ASSERT_NE(tpl, nullptr);
  engine::Instantiate(tpl);
  world.RunFrames(1);
  // A reference in the template that cannot be resolved should show up here as a logged error,
  // before the detailed checks.
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
  ASSERT_TRUE(AudioPlayer::IsInstanceExists());
  ASSERT_TRUE(AudioManager::IsInstanceExists());
  AudioPlayer* player = AudioPlayer::instance();
  engine::AudioSource* music = player->musicAudioSource.get();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop());
  EXPECT_EQ(music->clip()->name(), "music");
  ASSERT_NE(music->outputAudioMixerGroup(), nullptr);
  EXPECT_EQ(music->outputAudioMixerGroup()->name(), "Music");
  EXPECT_EQ(player->sfxAudioSourcePool.size(), 4u);
  for (auto& s : player->sfxAudioSourcePool) EXPECT_EQ(s->outputAudioMixerGroup()->name(), "SFX");
  EXPECT_EQ(player->buttonClip->name(), "button");

  AudioManager* manager = AudioManager::instance();
  // The manager must hold the very mixer that the music source plays through, or its volume
  // changes would act on something nobody hears. shared_from_this() turns the group's raw pointer
  // into a shared one to compare.
  ASSERT_EQ(manager->audioMixer, music->outputAudioMixerGroup()->audioMixer()->shared_from_this());
  // Starts at a value other than the expected level, so a call that leaves it untouched is
  // noticed.
  float level = 1;
  EXPECT_TRUE(manager->audioMixer->GetFloat("MusicVolume", level));
  EXPECT_EQ(level, manager->musicDefaultValue);
}

TEST_F(ShippedAudioTest, BadAudioNamesSayWhatIsWrong) {
  std::string error;
  // A group name needs the mixer in front of it. "Music" alone is refused for its form, while
  // "Main/Drums" has the right form and fails only at the group.
  EXPECT_EQ(engine::Assets::TryLoad<engine::AudioMixerGroup>("Music", error), nullptr);
  EXPECT_NE(error.find("\"<mixer>/<group>\""), std::string::npos) << error;
  EXPECT_EQ(engine::Assets::TryLoad<engine::AudioMixerGroup>("Main/Drums", error), nullptr);
  EXPECT_NE(error.find("has no group \"Drums\""), std::string::npos) << error;
  EXPECT_EQ(engine::Assets::TryLoad<engine::AudioClip>("nope", error), nullptr);
  EXPECT_NE(error.find("audio clip \"nope\" not found"), std::string::npos) << error;
}

}  // namespace
