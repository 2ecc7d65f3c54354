/*
 * Opens and closes canvases frame by frame and checks when the content shows, takes input, fades
 * and reports its end. The fixture builds each canvas in code and hooks its four events to a
 * shared list of notes, each stamped with the frame number, so the timing can be read as text. The
 * controller tests put several such canvases below one menu and check lookup by key, switching and
 * popups. The last test builds a menu from JSON and drives it by clicks alone. The frame numbers
 * rest on 60 frames a second, which makes a quarter second 15 frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/AudioPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "ui/TweeningCanvas.h"
#include "ui/TweeningCanvasController.h"

namespace {

using engine::GameObject;
using engine::ui::CanvasGroup;
using Kelvora::UI::TweeningCanvas;
using Kelvora::UI::TweeningCanvasController;
using Type = TweeningCanvas::AnimationType;
using Lines = std::vector<std::string>;

// One screen: the canvas on an object that stays active, its content below, the animated part
// inside the content. Every step it takes is noted with the frame it happened in.
struct Screen {
  GameObject* root = nullptr;
  TweeningCanvas* canvas = nullptr;
  CanvasGroup* content = nullptr;
  CanvasGroup* anim = nullptr;
};

class TweeningCanvasTest : public ::testing::Test {
 protected:
  engine::testing::World world;  // 60 frames a second
  Lines notes;

  // A note reads like "16 Win open-ended": the frame, then the canvas and the step.
  void Note(const std::string& what) { notes.push_back(std::to_string(engine::Time::frameCount) + " " + what); }
  std::function<void()> Noting(std::string what) {
    // The text is copied into the callback, because it runs frames after the caller's string is
    // gone.
    return [this, what] { Note(what); };
  }

  // No frame runs in here, so the canvas meets its first active step with all these fields set. A
  // test may change more of them before it runs a frame; isDefault decides whether the content is
  // visible after that step.
  Screen Make(const std::string& key, engine::Transform* parent = nullptr, bool isDefault = false) {
    Screen s;
    s.root = GameObject::Create(key, parent, true);
    auto* content = GameObject::Create("Content", s.root->transform(), true);
    s.content = content->AddComponent<CanvasGroup>();
    s.anim = GameObject::Create("Anim", content->transform(), true)->AddComponent<CanvasGroup>();
    s.canvas = s.root->AddComponent<TweeningCanvas>();
    s.canvas->key = key;
    s.canvas->defaultCanvas = isDefault;
    s.canvas->contentGroup = s.content;
    s.canvas->animatingGroup = s.anim;
    s.canvas->openBeganEvent.Add(Noting(key + " open-began"));
    s.canvas->openEndedEvent.Add(Noting(key + " open-ended"));
    s.canvas->closeBeganEvent.Add(Noting(key + " close-began"));
    s.canvas->closeEndedEvent.Add(Noting(key + " close-ended"));
    return s;
  }

  // Both flags are needed for a press to count, and the fades switch them together.
  static bool TakesInput(const CanvasGroup* g) { return g->interactable && g->blocksRaycasts; }
};

TEST_F(TweeningCanvasTest, WithTheDefaultsOpenEndsAfterAQuarterSecondAndCloseAfterThreeQuarters) {
  Screen s = Make("Win");
  // The first frame applies defaultCanvas and hides the content. It also puts the counter at 1,
  // which is where the notes below start.
  world.RunFrames(1);
  ASSERT_FALSE(s.content->gameObject()->activeSelf()) << "hidden at first: defaultCanvas is off";

  s.canvas->Open(Noting("opened"));
  EXPECT_TRUE(s.content->gameObject()->activeSelf());
  // The content is switched on within the call but still fully transparent; the fade brings it to
  // 1.
  EXPECT_EQ(s.content->alpha, 0);
  world.RunFrames(1);
  EXPECT_FALSE(s.content->interactable);
  EXPECT_FALSE(s.content->blocksRaycasts);
  world.RunFrames(14);  // 0.25 s
  EXPECT_TRUE(TakesInput(s.content));
  EXPECT_EQ(s.content->alpha, 1);

  s.canvas->Close(Noting("closed"));
  // The default exit takes 0.5 s, which is 30 frames. This stops one frame short of it.
  world.RunFrames(29);
  EXPECT_TRUE(TakesInput(s.content)) << "input goes on while the (empty) exit animation plays";
  EXPECT_EQ(s.content->alpha, 1);
  world.RunFrames(1);  // 0.5 s: the fade-out starts
  EXPECT_FALSE(s.content->interactable);
  EXPECT_FALSE(s.content->blocksRaycasts);
  world.RunFrames(14);
  EXPECT_TRUE(s.content->gameObject()->activeSelf());
  world.RunFrames(1);  // 0.75 s
  EXPECT_FALSE(s.content->gameObject()->activeSelf());
  EXPECT_EQ(s.content->alpha, 0);
  // Open runs from frame 1 to 1 + 15 = 16. Close starts there and takes 30 frames of exit and 15
  // of fading, ending at 61. The ended event comes before the callback within the same frame.
  EXPECT_EQ(notes, (Lines{"1 Win open-began", "16 Win open-ended", "16 opened", "16 Win close-began",
                          "61 Win close-ended", "61 closed"}));
}

// No frame runs between Make and Open, so the first active step comes after the open and sets the
// content by defaultCanvas. A canvas opened that early therefore shows only if it is a default
// one.
TEST_F(TweeningCanvasTest, TheFirstActiveStepDecidesTheContentAfterAnOpenInTheSameFrame) {
  for (bool isDefault : {false, true}) {
    Screen s = Make(isDefault ? "Shown" : "Hidden", nullptr, isDefault);
    s.canvas->Open(Noting("opened"));
    world.RunFrames(30);
    EXPECT_EQ(s.content->gameObject()->activeSelf(), isDefault);
    EXPECT_EQ(notes.back(), "15 opened") << "the open still ends, shown or not";
    notes.clear();
    engine::Destroy(s.root);
    world.RunFrames(1);
    // Back to 0, so the second round also ends its open at frame 15.
    engine::Time::frameCount = 0;
  }
}

// Open does not cancel a close under way. The open ends at frame 16 with input on, yet the close
// runs its 45 frames and hides the content at frame 46.
TEST_F(TweeningCanvasTest, CloseThenOpenAtOnceStillSwitchesTheContentOffAtTheEndOfTheClose) {
  Screen s = Make("Pause", nullptr, true);
  world.RunFrames(1);
  s.canvas->Close();
  s.canvas->Open(Noting("opened"));
  world.RunFrames(15);
  EXPECT_EQ(notes.back(), "16 opened");
  EXPECT_TRUE(TakesInput(s.content));
  world.RunFrames(30);
  EXPECT_FALSE(s.content->gameObject()->activeSelf());
  EXPECT_EQ(s.content->alpha, 0);
}

TEST_F(TweeningCanvasTest, OpenAnimationsByType) {
  struct Case {
    Type type;
    std::function<float(const Screen&)> read;
    // False for the types whose value Open leaves as it was: PosX, PosY and NONE.
    bool animates;
  };
  auto alpha = [](const Screen& s) { return s.anim->alpha; };
  auto scale = [](const Screen& s) {
    const glm::vec3 v = s.anim->transform()->localScale;
    EXPECT_TRUE(v.x == v.y && v.y == v.z) << "uniform";
    return v.x;
  };
  auto x = [](const Screen& s) { return s.anim->gameObject()->rectTransform()->anchoredPosition.x; };
  auto y = [](const Screen& s) { return s.anim->gameObject()->rectTransform()->anchoredPosition.y; };
  const std::vector<Case> cases = {
      {Type::FADE, alpha, true},  {Type::SCALE, scale, true}, {Type::AnchorPosX, x, true},
      {Type::AnchorPosY, y, true}, {Type::PosX, x, false},     {Type::PosY, y, false},
      {Type::NONE, alpha, false},
  };
  for (const Case& c : cases) {
    Screen s = Make("Menu");
    world.RunFrames(1);
    auto* rt = s.anim->gameObject()->rectTransform();
    // A value that none of the animations pass through, so a change on the axis that should stay
    // still would be noticed.
    rt->anchoredPosition = {7, 7};
    s.canvas->openAnimationType = c.type;
    s.canvas->openStartValue = 2;
    s.canvas->openEndValue = 4;
    s.canvas->openDuration = 0.5f;
    s.canvas->openDelay = 0.25f;
    const float before = c.read(s);
    s.canvas->Open(Noting("opened"));
    // The start value is set within the call, before the delay has begun to run.
    EXPECT_EQ(c.read(s), c.animates ? 2.f : before) << static_cast<int>(c.type);
    world.RunFrames(15);
    // The counter runs on from case to case, so the frame number is cut off before comparing. The
    // open ends after 0.25 s although the animation still has 0.5 s to go.
    EXPECT_EQ(notes.back().substr(notes.back().find(' ')), " opened") << "the callback does not wait for the animation";
    // 30 frames are 0.5 s; less the delay of 0.25 s, that is half of the 0.5 s animation, so the
    // value is midway between 2 and 4.
    world.RunFrames(15);  // halfway through, after the delay
    EXPECT_NEAR(c.read(s), c.animates ? 3.f : before, 1e-3f) << static_cast<int>(c.type);
    // 45 frames are 0.75 s, the delay plus the whole duration, so the end value 4 has been
    // reached.
    world.RunFrames(15);
    EXPECT_NEAR(c.read(s), c.animates ? 4.f : before, 1e-6f) << static_cast<int>(c.type);
    if (c.type == Type::AnchorPosX) {
      EXPECT_EQ(rt->anchoredPosition.y, 7) << "y is kept";
    }
    if (c.type == Type::AnchorPosY) {
      EXPECT_EQ(rt->anchoredPosition.x, 7) << "x is kept";
    }
    engine::Destroy(s.root);
    world.RunFrames(1);
  }
}

// The fade starts only after delay and duration, 0.25 + 0.25 s or 30 frames. With 15 frames of
// fading the close ends at frame 1 + 30 + 15 = 46.
TEST_F(TweeningCanvasTest, TheCloseWaitsForItsAnimation) {
  Screen s = Make("Shop", nullptr, true);
  s.canvas->closeAnimationType = Type::SCALE;
  s.canvas->closeDuration = 0.25f;
  s.canvas->closeDelay = 0.25f;
  s.canvas->closeEase = engine::Ease::OutBack;
  world.RunFrames(1);
  s.canvas->Close(Noting("closed"));
  // The exit waits out its delay first, so the call itself leaves the scale alone.
  EXPECT_EQ(s.anim->transform()->localScale, glm::vec3(1.f));
  world.RunFrames(29);
  EXPECT_TRUE(TakesInput(s.content)) << "still taking input until the fade starts";
  world.RunFrames(1);
  // OutBack runs past its target on the way, but must end on exactly 0.
  EXPECT_EQ(s.anim->transform()->localScale, glm::vec3(0.f));
  EXPECT_FALSE(TakesInput(s.content));
  world.RunFrames(15);
  EXPECT_EQ(notes.back(), "46 closed");
}

TEST_F(TweeningCanvasTest, RunsOnUnscaledTime) {
  Screen s = Make("Paused");
  s.canvas->openAnimationType = Type::FADE;
  world.RunFrames(1);
  // Scaled time stands still from here on. Screens must still open and close, as on a paused game.
  engine::Time::timeScale = 0;
  s.canvas->Open(Noting("opened"));
  world.RunFrames(30);
  EXPECT_EQ(notes.back(), "16 opened");
  EXPECT_EQ(s.anim->alpha, 1) << "the animation ran too";
  s.canvas->Close(Noting("closed"));
  world.RunFrames(45);
  // The close was called at frame 31, after 1 + 30 frames, and takes its usual 45.
  EXPECT_EQ(notes.back(), "76 closed");
}

TEST_F(TweeningCanvasTest, SoundsGoThroughTheAudioPlayerWhenThereIsOne) {
  Screen s = Make("Main");
  s.canvas->openSFX = s.canvas->closeSFX = true;
  world.RunFrames(1);
  s.canvas->Open();  // no audio player: the sound is skipped, the rest runs
  world.RunFrames(15);
  EXPECT_TRUE(TakesInput(s.content));

  auto* player = GameObject::Create("AudioPlayer");
  auto* source = player->AddComponent<engine::AudioSource>();
  auto* audio = player->AddComponent<Kelvora::Audio::AudioPlayer>();
  // With a single source in the pool, whichever one the player picks is the one checked.
  audio->sfxAudioSourcePool = {source};
  // A pitch that neither sound uses, so reading 1 afterwards shows that the opening set it.
  source->SetPitch(2);
  s.canvas->Open();
  EXPECT_EQ(source->pitch(), 1.f);
  s.canvas->Close();
  // The close sound is only held to a range, 0.6 to 0.8, and not to one value.
  EXPECT_GE(source->pitch(), 0.6f);
  EXPECT_LE(source->pitch(), 0.8f);
}

TEST_F(TweeningCanvasTest, AMissingContentGroupIsReportedAndNothingRuns) {
  Screen s = Make("Broken");
  s.canvas->contentGroup = nullptr;
  s.canvas->Open(Noting("opened"));
  world.RunFrames(30);
  // Not even open-began is noted, so the open stops before its first event and the callback is
  // never called.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "contentGroup is not set"), 1);
}

class TweeningCanvasControllerTest : public TweeningCanvasTest {
 protected:
  // Made while the fixture is constructed. The world is a member of the base class and so already
  // exists at that point.
  GameObject* menu = GameObject::Create("Menu", nullptr, true);
  // The controller collects its canvases as it is added, so call this only after the canvases are
  // in place.
  TweeningCanvasController* Controller() { return menu->AddComponent<TweeningCanvasController>(); }
};

TEST_F(TweeningCanvasControllerTest, MapsTheCanvasesBelowItByKey) {
  Screen main = Make("Main", menu->transform(), true);
  // Lies inside Main's content and not directly below the menu, so the search has to go deeper
  // than one level.
  Screen setting = Make("Setting", main.content->transform());
  Screen shop = Make("Shop", menu->transform(), true);
  Screen twin = Make("Setting", menu->transform());
  Screen hidden = Make("Hidden", menu->transform());
  // Switched off before the controller is added, since that is when the canvases are collected.
  hidden.root->SetActive(false);
  auto* c = Controller();
  // Read without running a frame. Five canvases leave three entries: the twin's key is taken and
  // the hidden one is skipped.
  EXPECT_EQ(c->tweeningCanvasDict.size(), 3u);
  EXPECT_EQ(c->tweeningCanvasDict.at("Main").get(), main.canvas);
  EXPECT_EQ(c->tweeningCanvasDict.at("Setting").get(), setting.canvas) << "the first keeps a repeated key";
  EXPECT_EQ(c->tweeningCanvasDict.count("Hidden"), 0u) << "inactive ones are left out";
  EXPECT_EQ(c->tweeningCanvasDict.count("setting"), 0u) << "keys are case-sensitive";
  EXPECT_EQ(c->currentCanvas.get(), shop.canvas) << "the last default canvas wins";
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "both use the key \"Setting\""), 1);
  (void)twin;
}

TEST_F(TweeningCanvasControllerTest, SwitchCanvas) {
  struct Case {
    const char* name;
    bool hasCurrent;
    std::string target;
    Lines notes;  // frames counted from the switch
    int opened;   // the frame in which the new open ends
    std::string currentAtEnd;
  };
  // A switch closes the current canvas in 45 frames and then opens the target in 15, so 60 in all;
  // with none current the open starts at once. Switching to the current canvas closes and reopens
  // it. With a missing key the close still runs, but the current canvas stays A.
  const std::vector<Case> cases = {
      {"to another", true, "B", {"45 A close-ended", "60 B open-ended"}, 60, "B"},
      {"to the current", true, "A", {"45 A close-ended", "60 A open-ended"}, 60, "A"},
      {"with none current", false, "B", {"15 B open-ended"}, 15, "B"},
      {"to a missing key", true, "X", {"45 A close-ended"}, 60, "A"},
  };
  for (const Case& c : cases) {
    // Each case gets a world of its own, so the menu and the notes are made anew as well and the
    // fixture's own menu is no longer used.
    engine::testing::World w;
    notes.clear();
    menu = GameObject::Create("Menu", nullptr, true);
    Screen a = Make("A", menu->transform(), c.hasCurrent);
    Screen b = Make("B", menu->transform());
    auto* controller = Controller();
    w.RunFrames(1);
    // The first frame has applied defaultCanvas. From here the counter starts at the switch
    // itself.
    engine::Time::frameCount = 0;
    controller->SwitchCanvas(c.target);
    Lines ended;
    // Stops one frame before the new open ends, the last moment at which the old canvas must still
    // be the current one.
    w.RunFrames(c.opened - 1);
    EXPECT_EQ(controller->currentCanvas.get(), c.hasCurrent ? a.canvas : nullptr)
        << c.name << ": the current canvas changes only when the new open has ended";
    // Brings the total to 120 frames in every case: after 59 these are 61 more, after 14 they are
    // 106.
    w.RunFrames(120 - c.opened + 1);
    for (auto& n : notes)
      if (n.find("ended") != std::string::npos) ended.push_back(n);
    EXPECT_EQ(ended, c.notes) << c.name;
    TweeningCanvas* current = controller->currentCanvas.get();
    EXPECT_EQ(current ? current->key : std::string(), c.currentAtEnd) << c.name;
    if (c.target == "A") {
      EXPECT_TRUE(a.content->gameObject()->activeSelf()) << c.name;
    }
    // B's content may be on only when B has become the current canvas.
    EXPECT_FALSE(b.content->gameObject()->activeSelf() && c.currentAtEnd != "B") << c.name;
  }
}

TEST_F(TweeningCanvasControllerTest, PopupAndCloseByKey) {
  Screen main = Make("Main", menu->transform(), true);
  Screen setting = Make("Setting", menu->transform());
  auto* c = Controller();
  world.RunFrames(1);
  int calls = 0;
  // An unknown key does nothing at all: the callback is not called either, so the count is still 0
  // before the popup opens.
  c->PopupCanvas("Nope", [&] { ++calls; });
  c->CloseCanvas("Nope", [&] { ++calls; });
  c->PopupCanvas("Setting", [&] { ++calls; });
  world.RunFrames(15);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(setting.content->gameObject()->activeSelf());
  c->CloseCanvas("Setting", [&] { ++calls; });
  // The default close takes 0.75 s, which is 45 frames.
  world.RunFrames(45);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(setting.content->gameObject()->activeSelf());
  EXPECT_EQ(c->currentCanvas.get(), main.canvas) << "popups leave the current canvas alone";
}

}  // namespace

namespace {

// A menu as content writes it: the buttons switch canvases through the controller.
const char* kMenu = R"({
  "name": "Menu", "id": "menu", "transform": {"type": "rect"},
  "components": [{"type": "engine.UI.Canvas"}, {"type": "Kelvora.UI.TweeningCanvasController"}],
  "children": [
    {"name": "Main", "transform": {"type": "rect"},
     "components": [{"type": "Kelvora.UI.TweeningCanvas", "fields": {
       "key": "Main", "defaultCanvas": true, "contentGroup": {"ref": "mainContent"},
       "animatingGroup": {"ref": "mainContent"}, "openAnimationType": "SCALE", "openStartValue": 0.5,
       "openEase": "OutBack", "closeDuration": 0.25}}],
     "children": [{"name": "Content", "id": "mainContent", "transform": {"type": "rect"},
       "components": [{"type": "engine.UI.CanvasGroup"}],
       "children": [{"name": "Settings", "transform": {"type": "rect", "sizeDelta": [200, 100]},
         "components": [{"type": "engine.UI.Image"}, {"type": "engine.UI.Button", "fields": {"onClick": [
           {"target": {"ref": "menu"}, "component": "Kelvora.UI.TweeningCanvasController",
            "op": "SwitchCanvas", "arg": "Setting"}]}}]}]}]},
    {"name": "Setting", "transform": {"type": "rect"},
     "components": [{"type": "Kelvora.UI.TweeningCanvas", "fields": {
       "key": "Setting", "contentGroup": {"ref": "settingContent"}, "openAnimationType": 6}}],
     "children": [{"name": "Content", "id": "settingContent", "transform": {"type": "rect"},
       "components": [{"type": "engine.UI.CanvasGroup"}],
       "children": [{"name": "Back", "transform": {"type": "rect", "sizeDelta": [200, 100]},
         "components": [{"type": "engine.UI.Image"}, {"type": "engine.UI.Button", "fields": {"onClick": [
           {"target": {"ref": "menu"}, "component": "Kelvora.UI.TweeningCanvasController",
            "op": "SwitchCanvas", "arg": "Main"}]}}]}]}]}
  ]
})";

// Builds the menu above and switches there and back by clicks, so the wiring from button to
// controller comes from the content alone.
TEST(TweeningCanvasContentTest, AMenuFromContentSwitchesOnClicks) {
  engine::testing::World world;
  auto menuTemplate = engine::Template::Parse(engine::Json::parse(kMenu), "menu.json");
  ASSERT_TRUE(menuTemplate);
  // The message after << is built only when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(menuTemplate->problems().empty()) << menuTemplate->problems().front().message;
  GameObject* menu = menuTemplate->Instantiate();
  auto* controller = menu->GetComponent<TweeningCanvasController>();
  ASSERT_EQ(controller->tweeningCanvasDict.size(), 2u);
  TweeningCanvas* main = controller->tweeningCanvasDict.at("Main").get();
  TweeningCanvas* setting = controller->tweeningCanvasDict.at("Setting").get();
  EXPECT_EQ(controller->currentCanvas.get(), main);
  EXPECT_EQ(main->openEase, engine::Ease::OutBack);
  EXPECT_EQ(main->openAnimationType, Type::SCALE);
  // Animation types can be written by name or by number: Main uses "SCALE", Setting the number 6,
  // which is AnchorPosY.
  EXPECT_EQ(setting->openAnimationType, Type::AnchorPosY);
  world.RunFrames(1);

  EXPECT_FALSE(engine::ui::ClickButton("Menu/Setting/Content/Back")) << "hidden";
  EXPECT_TRUE(engine::ui::ClickButton("Menu/Main/Content/Settings"));
  // Main's closeDuration is 0.25 s, so its exit is over here and the fade, which blocks input, has
  // begun.
  world.RunSeconds(0.25f);
  EXPECT_FALSE(engine::ui::ClickButton("Menu/Main/Content/Settings")) << "fading out: no input";
  // 0.75 s in all since the click: 0.25 s exit, 0.25 s fade and 0.25 s for Setting to open, after
  // which it becomes the current canvas.
  world.RunSeconds(0.5f);
  EXPECT_EQ(controller->currentCanvas.get(), setting);
  EXPECT_FALSE(main->contentGroup->gameObject()->activeSelf());
  EXPECT_TRUE(engine::ui::ClickButton("Menu/Setting/Content/Back"));
  world.RunSeconds(1.25f);  // 0.75 s of close, then the open's 0.5 s scale
  EXPECT_EQ(controller->currentCanvas.get(), main);
  EXPECT_EQ(main->contentGroup->transform()->localScale, glm::vec3(1.f)) << "the open scale animation ended";
}

}  // namespace
