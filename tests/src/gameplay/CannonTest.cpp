/*
 * Plays the cannon through simulated pointer input and checks its shots, its movement along the
 * rail, the stop at the end of a level, its sound and its contact with a defender. The fixture
 * spawns it at the origin and runs one frame, so it has started before input arrives. Press,
 * MoveBy and Release take effect in the frames run after them, which is why tests alternate input
 * with RunFrames before counting bots or reading the cannon's fields.
 */
#include "CrowdFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "gameplay/crowd/AudioManager.h"
#include "gameplay/crowd/BlueBots.h"
#include "gameplay/crowd/CannonController.h"

namespace {

using engine::GameObject;

class CannonTest : public CrowdTest {
 protected:
  void SetUp() override {
    // Comes first because it sets the asset root from which the cannon template is loaded.
    CrowdTest::SetUp();
    cannonObject = Spawn("templates/crowd/Cannon.json", {0.f, 0.f, 0.f});
    cannon = cannonObject->GetComponent<CannonController>();
    world.RunFrames(1);  // started
  }
  // The position after clamping to the rail; cannon->direction.x is the unclamped offset behind
  // it.
  float x() const { return cannonObject->transform()->position().x; }
  GameObject* cannonObject = nullptr;
  CannonController* cannon = nullptr;
};

TEST_F(CannonTest, TapFiresOneBotAtTheMuzzle) {
  EXPECT_EQ(CannonController::instance.get(), cannon);
  Press();
  world.RunFrames(1);
  Release();
  world.RunFrames(30);
  ASSERT_EQ(Count<BlueBots>(), 1);
  // Fired at the muzzle; no castle to walk to, so it stays there.
  EXPECT_NEAR(GameObject::FindObjectOfType<BlueBots>()->transform()->position().z, 0.45f, 1e-5f);
}

TEST_F(CannonTest, AButtonOverTheFieldTakesItsClicks) {
  auto* canvas = GameObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<engine::ui::Canvas>();
  auto* go = GameObject::Create("Pause", canvas->transform(), true);
  // Anchoring to the corner lets anchoredPosition use the pointer's own numbers, which puts the
  // button under the press.
  go->rectTransform()->anchorMin = go->rectTransform()->anchorMax = {0.f, 0.f};
  go->rectTransform()->anchoredPosition = {pointerX, 300.f};
  go->rectTransform()->SetSizeDelta({120, 120});
  go->AddComponent<engine::ui::Image>();
  int clicks = 0;
  go->AddComponent<engine::ui::Button>()->onClick.Add([&] { ++clicks; });

  Press();
  world.RunFrames(1);
  Release();
  world.RunFrames(30);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Count<BlueBots>(), 0) << "the game never saw the press";
  EXPECT_TRUE(engine::ui::ClickButton("Pause"));
  world.RunFrames(30);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Count<BlueBots>(), 0);

  MoveBy(300);  // off the button, onto the field
  Press();
  world.RunFrames(1);
  Release();
  world.RunFrames(1);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Count<BlueBots>(), 1);
}

// Shots are 0.35 s apart, about 21 frames: roughly frames 1, 22 and 43 within the first second,
// then a fourth near frame 64. Releasing restores the full 0.35, and the next press fires the
// fifth without waiting for it.
TEST_F(CannonTest, HoldingFiresAtOnceThenEveryInterval) {
  Press();
  world.RunFrames(1);
  EXPECT_EQ(Count<BlueBots>(), 1);
  world.RunFrames(59);  // one second held in all
  EXPECT_EQ(Count<BlueBots>(), 3);
  // Let go with the countdown half run; pressing again fires at once.
  world.RunFrames(10);
  Release();
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(cannon->thistime, 0.35f);
  Press();
  world.RunFrames(1);
  EXPECT_EQ(Count<BlueBots>(), 5);
}

TEST_F(CannonTest, DragClampsTheStepAndTheRail) {
  Press();
  world.RunFrames(1);
  struct Step {
    float pixels;
    float a, directionX, x;
  };
  // 1 px of pointer movement is 0.1 on "Mouse X", which moves the cannon 0.1 x 10 degrees.
  const float perPixel = 0.1f * 10.f * 0.017453292f;
  // One pixel is about 0.01745, so 5 px give 0.0873. 50 px would give 0.873 and are cut to 0.2,
  // for a total of 0.2873; 3 px back leave 0.2349.
  const Step steps[] = {
      {5.f, 5 * perPixel, 5 * perPixel, 5 * perPixel},
      {50.f, 0.2f, 5 * perPixel + 0.2f, 5 * perPixel + 0.2f},  // a fast flick moves 0.2 at most
      {-3.f, -3 * perPixel, 2 * perPixel + 0.2f, 2 * perPixel + 0.2f},
  };
  for (const Step& s : steps) {
    MoveBy(s.pixels);
    world.RunFrames(1);
    EXPECT_NEAR(cannon->A, s.a, 1e-5f);
    EXPECT_NEAR(cannon->direction.x, s.directionX, 1e-5f);
    EXPECT_NEAR(x(), s.x, 1e-5f);
  }
  // Far right: the offset keeps growing past the rail's end...
  for (int i = 0; i < 20; ++i) {
    // 40 px exceed the 0.2 limit, so each round adds exactly 0.2 and the offset ends near 4.23.
    MoveBy(40.f);
    world.RunFrames(1);
  }
  EXPECT_GT(cannon->direction.x, 3.f);
  EXPECT_FLOAT_EQ(x(), 1.13f);
  // ...and must be undone before the cannon moves back.
  const float excess = cannon->direction.x - 1.13f;
  int frames = 0;
  while (cannon->direction.x - 0.2f > 1.13f) {
    MoveBy(-40.f);
    world.RunFrames(1);
    EXPECT_FLOAT_EQ(x(), 1.13f);
    ++frames;
  }
  // The excess is about 3.105, or 15.5 steps of 0.2. After 15 frames the offset is near 1.235,
  // still past the rail's end; the next step brings it to 1.035 and the cannon finally moves.
  EXPECT_EQ(frames, static_cast<int>(excess / 0.2f));
  MoveBy(-40.f);
  world.RunFrames(1);
  EXPECT_LT(x(), 1.13f);
  MoveBy(-2000.f);  // one step of 0.2 per frame at most, also to the left
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(cannon->A, -0.2f);
  for (int i = 0; i < 20; ++i) {
    MoveBy(-40.f);
    world.RunFrames(1);
  }
  EXPECT_LT(cannon->direction.x, -1.13f);
  EXPECT_FLOAT_EQ(x(), -1.13f);
}

TEST_F(CannonTest, AfterTheEndNothingFiresOrMoves) {
  cannon->over = true;
  world.RunFrames(1);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Info, "+++++++++++++++++++++++++"), 1);
  EXPECT_FALSE(cannon->over_);
  Press();
  MoveBy(30.f);
  // Longer than one firing interval, so both an immediate shot and a repeated one would show up in
  // the count.
  world.RunFrames(40);
  Release();
  world.RunFrames(5);
  EXPECT_EQ(Count<BlueBots>(), 0);
  EXPECT_FLOAT_EQ(x(), 0.f);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Info, "+++++++++++++++++++++++++"), 1);
}

TEST_F(CannonTest, ShotsPlayPopThroughTheSoundManager) {
  auto* go = GameObject::Create("Audio");
  // Activation creates the audio sources from the sounds list, so the list and mixer group must be
  // filled in first.
  go->SetActive(false);
  auto* audio = go->AddComponent<AudioManager>();
  auto mixer = engine::AudioMixer::Create("Crowd");
  audio->mixerGroup = mixer->GroupHandle(mixer->AddGroup("SFX"));
  Sound pop;
  pop.name = "pop";
  pop.clip = engine::AudioClip::Create("pop", 1, 8000, std::vector<float>(8000, 0.1f));
  pop.loop = true;
  pop.mixerGroup = mixer->GroupHandle(mixer->master());  // not consulted
  audio->sounds.push_back(pop);
  go->SetActive(true);
  ASSERT_EQ(AudioManager::instance.get(), audio);
  engine::AudioSource* source = audio->sounds[0].source.get();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->clip(), pop.clip);
  EXPECT_TRUE(source->loop());
  EXPECT_EQ(source->outputAudioMixerGroup(), audio->mixerGroup);
  Press();
  world.RunFrames(1);
  EXPECT_TRUE(source->isPlaying());
  // Each play varies both values by up to 5 percent: volume around 0.75, so 0.7125 to 0.7875, and
  // pitch around 1.
  const float volume = source->volume();
  const float pitch = source->pitch();
  EXPECT_GE(volume, 0.75f * 0.95f);
  EXPECT_LE(volume, 0.75f * 1.05f);
  EXPECT_GE(pitch, 0.95f);
  EXPECT_LE(pitch, 1.05f);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "not found"), 0);
  // Pausing draws a new volume and pitch too.
  audio->Pause("pop");
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NE(source->volume(), volume);
  EXPECT_NE(source->pitch(), pitch);
  audio->Play("boom");
  EXPECT_EQ(world.CountLog(engine::LogLevel::Warning, "Sound: boom not found!"), 1);
  // A second manager (a scene holding one loaded again) goes; the first stays.
  engine::Ref<AudioManager> second = GameObject::Create("Audio2")->AddComponent<AudioManager>();
  world.RunFrames(1);
  EXPECT_EQ(AudioManager::instance.get(), audio);
  // The Ref reads as false once its component is destroyed, which a raw pointer could not show.
  EXPECT_FALSE(second);
  engine::Destroy(go);
  world.RunFrames(1);
}

// The defender is spawned overlapping the cannon, and the contact is logged once over the three
// frames.
TEST_F(CannonTest, ADefenderTouchingTheCannonIsNoticed) {
  Spawn("templates/crowd/RedBot.json", {0.f, 0.f, 0.1f});
  world.RunFrames(3);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Info, "game close"), 1);
}

}  // namespace
