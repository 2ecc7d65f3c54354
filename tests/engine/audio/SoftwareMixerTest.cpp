/*
 * Plays short synthetic clips through the software mixer and checks the output frame by frame.
 * MixerTest marks a device as attached and then pulls the audio itself through Render, so sources
 * move only as far as a test asks. The AudioClock test leaves the device detached and lets the
 * world's time carry the source instead. The mixer is one instance shared by the whole process, so
 * each test has to leave it detached. The last test reads a mixer's groups and levels from JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

using namespace engine;

constexpr int kRate = 22050;

// A flat signal: the output level is then the gain itself, and the frame where it drops is the end
// of the clip.
std::shared_ptr<AudioClip> Constant(int frames, float value = 1.f, int rate = kRate) {
  return AudioClip::Create("constant", 1, rate, std::vector<float>(static_cast<size_t>(frames), value));
}

// Sample i has the value i / frames, so an output value tells the position: 0.3 from a ramp of
// 1000 is frame 300.
std::shared_ptr<AudioClip> Ramp(int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
  return AudioClip::Create("ramp", 1, kRate, std::move(s));
}

// Sources rendered by hand, as the device would pull them.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a device attached, only Render moves the sources.
    SoftwareMixer::Instance().SetDeviceAttached(true);
    mixer = AudioMixer::Create("Main");
    music = mixer->AddGroup("Music");
    sfx = mixer->AddGroup("SFX");
    mixer->ExposeVolume("MusicVolume", music);
    mixer->ExposeVolume("SFXVolume", sfx);
  }
  void TearDown() override { SoftwareMixer::Instance().SetDeviceAttached(false); }

  // Makes a playable source in the current world. The clip may be null, for a source that only
  // plays one-shots, and without a group the source is not routed to any.
  AudioSource* Source(const std::shared_ptr<AudioClip>& clip, AudioMixerGroup* group = nullptr) {
    auto* s = GameObject::Create("source")->AddComponent<AudioSource>();
    s->SetClip(clip);
    if (group) s->SetOutputAudioMixerGroup(mixer->GroupHandle(group));
    return s;
  }
  std::vector<float> Render(int frames, int channels = 1) {
    // The buffer starts at 7, a value no test expects, so a Render that added to the buffer or
    // left part of it untouched would show up, even in the tests for silence.
    std::vector<float> out(static_cast<size_t>(frames * channels), 7.f);
    SoftwareMixer::Instance().Render(out.data(), frames, channels, kRate);
    return out;
  }
  static float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::abs(x));
    return p;
  }
  // Frames rendered one at a time until the source stops.
  static int FramesUntilEnd(AudioSource* s, SoftwareMixer& m, int limit) {
    float frame;
    // Counts from 1, so the result is the number of frames rendered, including the one on which
    // the source stopped; -1 means it was still playing at the limit.
    for (int n = 1; n <= limit; ++n) {
      m.Render(&frame, 1, 1, kRate);
      if (!s->isPlaying()) return n;
    }
    return -1;
  }

  engine::testing::World world;
  std::shared_ptr<AudioMixer> mixer;
  AudioMixerGroup* music = nullptr;
  AudioMixerGroup* sfx = nullptr;
};

TEST_F(MixerTest, LevelsScaleTheSignal) {
  struct Case {
    const char* what;
    float volume;
    float sfxDb;
    float masterDb;
    float peak;
  };
  // A level becomes a factor of 10^(dB/20): -20 dB is 0.1, and two such levels in a row give 0.01.
  // 6 dB would be almost 2 and is cut to 1. By the formula -80 dB would be 0.0001, which the
  // tolerance of 1e-5 would reject, so the bottom of the scale must be true silence.
  const Case cases[] = {
      {"0 dB at volume 0.5 peaks at half", 0.5f, 0.f, 0.f, 0.5f},
      {"-80 dB is silent", 1.f, -80.f, 0.f, 0.f},
      {"below -80 dB is silent too", 1.f, -120.f, 0.f, 0.f},
      {"-20 dB is a tenth", 1.f, -20.f, 0.f, 0.1f},
      {"group and master multiply", 1.f, -20.f, -20.f, 0.01f},
      {"a silent master silences its groups", 1.f, 0.f, -80.f, 0.f},
      {"gain above full scale is clamped", 1.f, 6.f, 0.f, 1.f},
  };
  auto* s = Source(Constant(4000), sfx);
  mixer->ExposeVolume("MasterVolume", mixer->master());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets all three levels, because the source and the mixer are shared and keep what
    // the case before left.
    s->SetVolume(c.volume);
    ASSERT_TRUE(mixer->SetFloat("SFXVolume", c.sfxDb));
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", c.masterDb));
    s->Play();
    EXPECT_NEAR(Peak(Render(256)), c.peak, 1e-5);
  }
}

TEST_F(MixerTest, ParametersReadBackAsSetAndUnknownOnesAreRefused) {
  // Starts at a value other than the default, so reading 0 proves that GetFloat wrote it.
  float value = 1;
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
  EXPECT_EQ(value, 0.f);
  EXPECT_TRUE(mixer->SetFloat("MusicVolume", -35.5f));
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
  EXPECT_EQ(value, -35.5f);
  EXPECT_EQ(music->volume(), -35.5f);
  EXPECT_FALSE(mixer->SetFloat("Nope", 0));
  EXPECT_FALSE(mixer->GetFloat("Nope", value));
  // A refused read leaves the caller's variable as it was.
  EXPECT_EQ(value, -35.5f);
}

TEST_F(MixerTest, SourcesAddUpAndStopAtTheEnd) {
  auto* a = Source(Constant(100, 0.25f), music);
  auto* b = Source(Constant(50, 0.5f), sfx);
  a->Play();
  b->Play();
  // Both sources sound in frames 0 to 49 (0.25 + 0.5), only the longer one in 50 to 99, and
  // nothing from 100 on. The checks sit on both sides of each border to catch an end that is one
  // frame off.
  auto out = Render(200);
  EXPECT_FLOAT_EQ(out[0], 0.75f);
  EXPECT_FLOAT_EQ(out[49], 0.75f);
  EXPECT_FLOAT_EQ(out[50], 0.25f);
  EXPECT_FLOAT_EQ(out[99], 0.25f);
  EXPECT_FLOAT_EQ(out[100], 0.f);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
  // A source that ran out goes back to the start of its clip.
  EXPECT_EQ(a->timeSamples(), 0);
}

TEST_F(MixerTest, PitchChangesHowLongAClipLasts) {
  struct Case {
    float pitch;
    int clipRate;
    int frames;
  };
  // The length is 1000 frames times output rate over clip rate, divided by the pitch. In the last
  // case the clip's rate and the pitch each halve it: 1000 / 2 / 2 = 250.
  const Case cases[] = {
      {1.f, kRate, 1000},
      {2.f, kRate, 500},
      {0.5f, kRate, 2000},
      {1.f, kRate / 2, 2000},  // a slower clip is stretched to the output rate
      {2.f, kRate * 2, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " clip rate " << c.clipRate);
    auto* s = Source(Constant(1000, 1.f, c.clipRate));
    s->SetPitch(c.pitch);
    s->Play();
    EXPECT_EQ(FramesUntilEnd(s, SoftwareMixer::Instance(), 5000), c.frames);
    Destroy(s->gameObject());
  }
}

TEST_F(MixerTest, SlowerPitchInterpolatesBetweenSamples) {
  auto* s = Source(Ramp(100));
  s->SetPitch(0.5f);
  s->Play();
  auto out = Render(6);
  // At half pitch the position moves half a sample per frame, so every second output lies midway
  // between two neighbours: 0.005 between 0 and 0.01.
  const float expected[] = {0.f, 0.005f, 0.01f, 0.015f, 0.02f, 0.025f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], expected[i], 1e-6) << i;
}

TEST_F(MixerTest, ALoopingSourceKeepsPlaying) {
  auto* s = Source(Ramp(100));
  s->SetLoop(true);
  s->Play();
  // 350 frames are three full rounds of the clip and 50 more, which is where the position must
  // stand.
  auto out = Render(350);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(out[0], out[100]);
  EXPECT_FLOAT_EQ(out[99], out[299]);
  EXPECT_FLOAT_EQ(out[349], out[49]);
  EXPECT_EQ(s->timeSamples(), 50);
}

TEST_F(MixerTest, PauseKeepsThePosition) {
  auto* s = Source(Ramp(1000));
  s->Play();
  Render(300);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // Rendering goes on while the source is paused; it must add nothing and must not move the
  // position away from 300.
  EXPECT_EQ(Peak(Render(500)), 0.f);
  EXPECT_EQ(s->timeSamples(), 300);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(Render(1)[0], 0.3f);
  // Play restarts, unlike UnPause, which went on from frame 300.
  s->Play();  // from the start again
  EXPECT_FLOAT_EQ(Render(1)[0], 0.f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(Peak(Render(10)), 0.f);
}

TEST_F(MixerTest, OneShotsPlayOverTheClipAtTheirScale) {
  auto* s = Source(Constant(100, 0.25f));
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(Constant(10, 0.5f), 0.5f);
  s->PlayOneShot(Constant(20, 0.5f), 1.f);
  // Three parts overlap: the looping clip at 0.25, a one-shot of 0.5 at scale 0.5 for ten frames,
  // and one at full scale for twenty. The sum starts at exactly 1, the most that passes without
  // clamping.
  auto out = Render(30);
  EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f + 0.5f);
  EXPECT_FLOAT_EQ(out[10], 0.25f + 0.5f);
  EXPECT_FLOAT_EQ(out[20], 0.25f);

  // One-shots count as playing even on a source that has no clip, and Stop ends them too.
  auto* quiet = Source(nullptr);
  quiet->PlayOneShot(Constant(10));
  EXPECT_TRUE(quiet->isPlaying());
  Render(10);
  EXPECT_FALSE(quiet->isPlaying());
  quiet->PlayOneShot(Constant(10));
  quiet->Stop();
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(MixerTest, ChannelsAreSpreadAndFolded) {
  auto* mono = Source(Constant(10, 0.5f));
  mono->Play();
  auto stereoOut = Render(2, 2);
  EXPECT_EQ(stereoOut, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  // The mono clip has frames left and would be mixed into the stereo checks.
  mono->Stop();

  auto* stereo = Source(AudioClip::Create("lr", 2, kRate, {0.2f, 0.6f, 0.2f, 0.6f}));
  stereo->Play();
  // Two channels folded into one are averaged, (0.2 + 0.6) / 2 = 0.4, not added. This takes the
  // clip's first frame; the next line takes the second, which holds the same values.
  EXPECT_FLOAT_EQ(Render(1, 1)[0], 0.4f);
  EXPECT_EQ(Render(1, 2), (std::vector<float>{0.2f, 0.6f}));
}

TEST_F(MixerTest, DisablingOrDestroyingASourceSilencesIt) {
  auto* s = Source(Constant(1000));
  s->SetLoop(true);
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  // Set before the object is switched off and on, because it is the activation that starts the
  // source.
  s->playOnAwake = true;
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  // Voices are compared with the count just before, so the test does not depend on what else the
  // mixer holds.
  const size_t voices = SoftwareMixer::Instance().voiceCount();
  Destroy(s->gameObject());
  // A frame has to pass before the destroyed source must be gone from the mixer.
  world.RunFrames(1);
  EXPECT_EQ(SoftwareMixer::Instance().voiceCount(), voices - 1);
  EXPECT_EQ(Peak(Render(10)), 0.f);
}

// Without a device, playing sources move on with real time so that they still end.
TEST(AudioClock, SourcesEndOnRealTimeWithoutADevice) {
  engine::testing::World world;
  // Game time stands still, so a source that followed scaled time would never end.
  Time::timeScale = 0;
  auto* s = GameObject::Create("source")->AddComponent<AudioSource>();
  s->SetClip(Constant(kRate / 2));  // half a second
  s->Play();
  // The clip lasts 0.5 seconds: it must still play after 0.45 and be over after 0.55.
  world.RunSeconds(0.45f);
  EXPECT_TRUE(s->isPlaying());
  world.RunSeconds(0.1f);
  EXPECT_FALSE(s->isPlaying());

  // Twice the pitch halves the length to 0.25 seconds, so 0.3 are enough.
  s->SetPitch(2);
  s->Play();
  world.RunSeconds(0.3f);
  EXPECT_FALSE(s->isPlaying());
}

TEST(AudioMixerFile, ReadsGroupsAndExposedLevels) {
  auto j = nlohmann::ordered_json::parse(R"({
    "groups": [{"name": "Master", "volume": -3}, {"name": "Music"}, {"name": "Drums", "parent": "Music", "volume": -6}],
    "exposed": [{"name": "MusicVolume", "group": "Music"}]})");
  // The entry named Master sets the level of the mixer's own master group, and a group without a
  // parent hangs below it.
  auto mixer = AudioMixer::FromJson(j, "Main");
  ASSERT_NE(mixer->FindGroup("Drums"), nullptr);
  EXPECT_EQ(mixer->FindGroup("Drums")->parent(), mixer->FindGroup("Music"));
  EXPECT_EQ(mixer->FindGroup("Music")->parent(), mixer->master());
  EXPECT_EQ(mixer->master()->volume(), -3.f);
  EXPECT_EQ(mixer->exposedParameters(), std::vector<std::string>{"MusicVolume"});
  // Gains multiply along the chain of parents, so decibels add: -6 for Drums, 0 for Music by
  // default and -3 for Master make -9.
  EXPECT_NEAR(mixer->FindGroup("Drums")->EffectiveGain(), AudioMixer::DbToLinear(-9), 1e-6);

  // Each text breaks one rule: a parent stands before its children, names are unique, an exposed
  // level points to a listed group, volumes are numbers, every group has a name, and the whole is
  // an object. The message must give the reason and the mixer's name.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"groups": [{"name": "A", "parent": "B"}]})", "not listed before it"},
      {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "a second group"},
      {R"({"exposed": [{"name": "V", "group": "Nope"}]})", "which is not listed"},
      {R"({"groups": [{"name": "A", "volume": "loud"}]})", "must be a number"},
      {R"({"groups": [{"volume": 0}]})", "without \"name\""},
      {R"([])", "expected an object"},
  };
  for (const auto& [text, what] : bad) {
    SCOPED_TRACE(text);
    try {
      AudioMixer::FromJson(nlohmann::ordered_json::parse(text), "Broken");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("mixer Broken"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
