/*
 * Follows a level from the settings screen's sliders and toggles to the manager's field, the
 * mixer's exposed parameter, the preference file on disk and the icon sprites. The fixture builds
 * the manager first and runs one frame, so its levels are settled before a controller reads them.
 * Each test then makes the controller with two sliders and two icons, moves a slider or calls a
 * toggle, and reads the result at the far end. The last test removes the manager to see what the
 * controller does alone.
 */
#include <gtest/gtest.h>

#include "audio/AudioController.h"
#include "audio/AudioManager.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace {

using namespace Kelvora::Audio;
using engine::GameObject;

std::shared_ptr<engine::Sprite> Icon(const char* name) {
  auto s = std::make_shared<engine::Sprite>();
  s->name = name;
  return s;
}

class AudioControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer = engine::AudioMixer::Create("Main");
    mixer->ExposeVolume("MusicVolume", mixer->AddGroup("Music"));
    mixer->ExposeVolume("SFXVolume", mixer->AddGroup("SFX"));
    manager = GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    manager->audioMixer = mixer;
    manager->musicMixerParameter = "MusicVolume";
    manager->sfxMixerParameter = "SFXVolume";
    manager->musicPrefsKey = "MUSIC";
    manager->sfxPrefsKey = "SFX";
    manager->musicDefaultValue = -10;
    manager->sfxDefaultValue = -6;
    // Stored before the manager's first frame, so music starts at -25 and not at its default of
    // -10. The toggle test needs the two to differ. SFX has nothing stored and starts at its
    // default, -6.
    engine::Prefs::SetFloat("MUSIC", -25);
    world.RunFrames(1);
  }
  engine::ui::Slider* MakeSlider(const char* name) {
    auto* s = GameObject::Create(name, nullptr, true)->AddComponent<engine::ui::Slider>();
    s->minValue = -80;
    s->maxValue = 0;
    return s;
  }
  // The object stays inactive until the sliders, icons and sprites are assigned, so the controller
  // is first enabled with all its fields filled. The fixture keeps the same pointers for the tests
  // to read.
  AudioController* MakeController() {
    auto* go = GameObject::Create("Settings", nullptr, true);
    go->SetActive(false);
    auto* c = go->AddComponent<AudioController>();
    c->musicSlider = music = MakeSlider("MusicSlider");
    c->sfxSlider = sfx = MakeSlider("SFXSlider");
    c->musicImage = musicIcon = GameObject::Create("MusicIcon", nullptr, true)->AddComponent<engine::ui::Image>();
    c->sfxImage = sfxIcon = GameObject::Create("SFXIcon", nullptr, true)->AddComponent<engine::ui::Image>();
    c->musicOn = musicOn;
    c->musicOff = musicOff;
    c->sfxOn = sfxOn;
    c->sfxOff = sfxOff;
    go->SetActive(true);
    return c;
  }
  // Opens a second store on the data folder, so it sees what was flushed and not what is held in
  // memory. The fallback of 1 lies outside the sliders' range of -80 to 0, so a result of 1 means
  // the key is not in the file.
  float Stored(const char* key) { return engine::PrefsStore(world.dataDir()).GetFloat(key, 1); }

  engine::testing::World world;
  std::shared_ptr<engine::AudioMixer> mixer;
  AudioManager* manager = nullptr;
  engine::ui::Slider* music = nullptr;
  engine::ui::Slider* sfx = nullptr;
  engine::ui::Image* musicIcon = nullptr;
  engine::ui::Image* sfxIcon = nullptr;
  std::shared_ptr<engine::Sprite> musicOn = Icon("musicOn"), musicOff = Icon("musicOff");
  std::shared_ptr<engine::Sprite> sfxOn = Icon("sfxOn"), sfxOff = Icon("sfxOff");
};

TEST_F(AudioControllerTest, EnablingShowsTheCurrentLevels) {
  engine::Prefs::SetFloat("SFX", -80);
  // Writes the field directly, because an update through the manager would flush the preferences
  // and spoil the last check of this test.
  manager->sfxValue = -80;
  MakeController();
  EXPECT_EQ(music->value(), -25.f);
  EXPECT_EQ(sfx->value(), -80.f);
  EXPECT_EQ(musicIcon->sprite, musicOn);
  EXPECT_EQ(sfxIcon->sprite, sfxOff);
  // Showing the levels is no change: the preferences are not written (a flush to disk a screen open).
  EXPECT_EQ(Stored("MUSIC"), 1.f);
}

TEST_F(AudioControllerTest, TogglingOffStoresTheMinimumAndOnStoresTheDefault) {
  auto* c = MakeController();
  c->ToggleMusic();
  EXPECT_EQ(music->value(), -80.f);
  EXPECT_EQ(manager->musicValue, -80.f);
  EXPECT_EQ(Stored("MUSIC"), -80.f);
  EXPECT_EQ(musicIcon->sprite, musicOff);
  float level;
  mixer->GetFloat("MusicVolume", level);
  EXPECT_EQ(level, -80.f);

  c->ToggleMusic();
  EXPECT_EQ(music->value(), -10.f);  // the default, not the -25 it stood at before
  EXPECT_EQ(Stored("MUSIC"), -10.f);
  EXPECT_EQ(musicIcon->sprite, musicOn);

  c->ToggleSFX();
  EXPECT_EQ(Stored("SFX"), -80.f);
  EXPECT_EQ(sfxIcon->sprite, sfxOff);
  c->ToggleSFX();
  EXPECT_EQ(Stored("SFX"), -6.f);
  EXPECT_EQ(sfxIcon->sprite, sfxOn);
}

TEST_F(AudioControllerTest, DraggingASliderReachesTheManagerOnlyWhileEnabled) {
  auto* c = MakeController();
  sfx->SetValue(-30);
  EXPECT_EQ(manager->sfxValue, -30.f);
  EXPECT_EQ(Stored("SFX"), -30.f);
  c->SetEnabled(false);
  sfx->SetValue(-40);
  // The slider moved to -40 after the controller was disabled, so the manager still holds the -30
  // from the earlier drag.
  EXPECT_EQ(manager->sfxValue, -30.f);
}

TEST_F(AudioControllerTest, WithoutAManagerOnlyTheIconsFollow) {
  engine::Destroy(manager->gameObject());
  world.RunFrames(1);
  auto* c = MakeController();
  music->SetValue(-80);
  EXPECT_EQ(musicIcon->sprite, musicOff);
  c->ToggleMusic();  // nothing to switch back on to
  EXPECT_EQ(music->value(), -80.f);
  EXPECT_EQ(Stored("MUSIC"), 1.f);
}

}  // namespace
