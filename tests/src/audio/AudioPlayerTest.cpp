/*
 * Exercises the player that starts the music and hands effects to a fixed pool of sources. Make()
 * builds it as a scene would, and the music begins with the first frame after that. Effects go to
 * a source that is not playing; when none is free they are dropped, unless forced, in which case
 * they sound over the first source. The last test loads a second scene holding another player and
 * checks that the first one, with its music, lives on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/AudioPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

using Kelvora::Audio::AudioPlayer;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

// Every sample has the same value, so the mixed output can be worked out by hand. The sample count
// is cut to a whole number: 0.09 s at 22050 Hz gives 1984 samples.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds, float value = 0.5f) {
  return AudioClip::Create(name, 1, 22050, std::vector<float>(static_cast<size_t>(seconds * 22050), value));
}

class AudioPlayerTest : public ::testing::Test {
 protected:
  // An audio player object with a music source and `pool` effect sources, as a scene holds it.
  AudioPlayer* Make(int pool, engine::Transform* parent = nullptr) {
    auto* go = GameObject::Create("AudioPlayer", parent);
    go->SetActive(false);  // fields are set before the component wakes, as content does
    auto* player = go->AddComponent<AudioPlayer>();
    player->musicAudioSource = GameObject::Create("Music", go->transform())->AddComponent<AudioSource>();
    for (int i = 0; i < pool; ++i)
      player->sfxAudioSourcePool.push_back(GameObject::Create("SFX", go->transform())->AddComponent<AudioSource>());
    player->bgmClip = bgm;
    player->buttonClip = button;
    go->SetActive(true);
    return player;
  }

  engine::testing::World world;
  std::shared_ptr<AudioClip> bgm = Clip("music", 8);
  std::shared_ptr<AudioClip> button = Clip("button", 0.09f);
};

TEST_F(AudioPlayerTest, MusicStartsWhenThePlayerFirstRuns) {
  auto* player = Make(2);
  // A pitch other than 1 is set before the first frame, to show that starting the music resets it.
  player->musicAudioSource->SetPitch(1.5f);
  EXPECT_FALSE(player->musicAudioSource->isPlaying());
  world.RunFrames(1);
  EXPECT_TRUE(player->musicAudioSource->isPlaying());
  EXPECT_EQ(player->musicAudioSource->clip(), bgm);
  EXPECT_EQ(player->musicAudioSource->pitch(), 1.f);
}

TEST_F(AudioPlayerTest, EffectsBeyondThePoolInOneFrameAreDropped) {
  auto* player = Make(2);
  world.RunFrames(1);
  auto win = Clip("win", 0.4f);
  player->PlaySFX(1.f);
  player->PlaySFX(win, 0.9f, false);
  // Both sources are busy with the button and win clips from the same frame, so this one is lost
  // without disturbing either.
  player->PlaySFX(Clip("lose", 0.4f), 1.f, false);
  AudioSource* a = player->sfxAudioSourcePool[0].get();
  AudioSource* b = player->sfxAudioSourcePool[1].get();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_EQ(a->clip(), button);
  EXPECT_EQ(b->clip(), win);
  EXPECT_EQ(b->pitch(), 0.9f);

  // The button clip lasts 0.09 s and the win clip 0.4 s, so after 0.2 s only the first source is
  // free and the next effect must land there.
  world.RunSeconds(0.2f);  // the button sound has ended, the win sound has not
  player->PlaySFX(1.f);
  EXPECT_EQ(a->clip(), button);
  EXPECT_EQ(b->clip(), win);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(AudioPlayerTest, TheTwoPitchFormDrawsWithinItsRange) {
  auto* player = Make(1);
  world.RunFrames(1);
  AudioSource* source = player->sfxAudioSourcePool[0].get();
  // Both start on the wrong side of the range, so the first draw replaces them. If no effect
  // played at all, the checks below would not pass by accident.
  float low = 1, high = 0;
  for (int i = 0; i < 200; ++i) {
    // The pool has one source. Left playing, it would cause the next effect to be dropped and its
    // pitch would not be drawn again.
    source->Stop();
    player->PlaySFX(0.6f, 0.8f);
    low = std::min(low, source->pitch());
    high = std::max(high, source->pitch());
  }
  EXPECT_GE(low, 0.6f);
  EXPECT_LE(high, 0.8f);
  // The outer tenth at each end must be hit at least once. With even draws the chance that 200 of
  // them all miss one end is 0.9 to the power 200, less than one in a billion.
  EXPECT_LT(low, 0.62f);
  EXPECT_GT(high, 0.78f);
}

TEST_F(AudioPlayerTest, AForcedEffectPlaysOverTheFirstSourceAtItsPitchAsVolume) {
  engine::SoftwareMixer::Instance().SetDeviceAttached(true);
  auto* player = Make(2);
  world.RunFrames(1);
  // Only the effects may be heard in the sample rendered below.
  player->musicAudioSource->Stop();
  player->PlaySFX(Clip("long", 1, 0.25f), 1.f, false);
  // Fills the second source with silence, so the pool is full and the forced effect cannot find a
  // free one.
  player->PlaySFX(Clip("other", 1, 0.f), 1.f, false);
  player->PlaySFX(Clip("forced", 1, 0.5f), 0.5f, true);
  AudioSource* first = player->sfxAudioSourcePool[0].get();
  // The forced effect is laid over the running clip and does not replace it.
  EXPECT_EQ(first->clip()->name(), "long");
  float frame;
  engine::SoftwareMixer::Instance().Render(&frame, 1, 1, 22050);
  // The long clip gives 0.25. The forced clip's samples of 0.5 are scaled by its pitch argument of
  // 0.5, used here as a volume, and add another 0.25.
  EXPECT_FLOAT_EQ(frame, 0.25f + 0.5f * 0.5f);
  // The mixer is one shared instance, so the flag must not stay set for the tests that follow.
  engine::SoftwareMixer::Instance().SetDeviceAttached(false);

  AudioPlayer* empty = Make(0);  // a duplicate: ignored here, only the empty pool matters
  // Forcing falls back on the first source of the pool, so an empty pool must be handled before
  // that source is touched.
  empty->PlaySFX(button, 1.f, true);
}

TEST_F(AudioPlayerTest, MusicRunsOnAcrossSceneLoadsAndADuplicateNeverStartsIt) {
  AudioSource* duplicateMusic = nullptr;
  world.runtime().scenes().SetBuildList({
      {"First", [&] { Make(1); }},
      {"Second",
       [&] {
         // The duplicate sits under a root of its own, so the test can see whether it moved that
         // root to the kept scene before it was destroyed.
         auto* root = GameObject::Create("Managers");
         duplicateMusic = Make(1, root->transform())->musicAudioSource.get();
       }},
  });
  world.runtime().LoadFirstScene();
  world.RunFrames(1);
  AudioPlayer* player = AudioPlayer::instance();
  ASSERT_NE(player, nullptr);
  // A Ref tests false once its object is destroyed, so the check after the load can tell whether
  // the source survived.
  engine::Ref<AudioSource> music = player->musicAudioSource;
  world.RunSeconds(1);
  const int position = music->timeSamples();

  world.runtime().scenes().LoadScene("Second");
  world.RunFrames(1);  // the load, with the duplicate, happens at the end of this frame
  // Shows only that the second scene's builder ran. The pointer is not followed, because the
  // duplicate is destroyed.
  EXPECT_NE(duplicateMusic, nullptr);
  world.RunFrames(2);
  EXPECT_EQ(AudioPlayer::instance(), player);
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_GT(music->timeSamples(), position);  // not restarted
  EXPECT_EQ(GameObject::Find("AudioPlayer"), player->gameObject());
  GameObject* managers = GameObject::Find("Managers");
  ASSERT_NE(managers, nullptr);
  EXPECT_NE(managers->sceneId(), GameObject::kKeptScene);  // the duplicate did not keep its root
  // The duplicate removed its own object and left the parent in place.
  EXPECT_TRUE(managers->transform()->children().empty());
}

}  // namespace
