// SDL events through the front end: a recorded sequence of mouse, touch and key events, and
// presses that a UI button takes before the game (the cannon) can see them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/frontend/InputMapper.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRoute.h"
#include "gameplay/crowd/BlueBots.h"

namespace {

using engine::Input;
namespace frontend = kelvora::app::frontend;

// Feeds hand-made SDL events to the input mapper and checks what the game can read from Input
// after one world frame. The helpers build single events, and the fixture's Frame passes a batch
// to the mapper, runs the frame and takes a snapshot. The mapper, the engine's input and the UI
// keep their state between frames, so a press in one batch is still held in the next and the order
// of batches matters. Later tests put UI buttons in the way and check who gets the press: the
// button, the game or nobody.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, so only the member that belongs to the type may be filled in. Motion and
  // button events keep their coordinates in different structs.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

// Finger coordinates are fractions of the window with y downwards, not points. On the 1080 x 1920
// screen, (0.5, 0.25) becomes pixel (540, 1920 - 480) = (540, 1440) with y upwards.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.fingerId = id;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// What the game sees after one frame. down and up are true only in the frame of the change, held
// for as long as the press lasts. The position is in screen pixels with y upwards.
struct Seen {
  bool down, held, up;
  glm::vec2 position;
  float mouseX;
};

class FrontEndInput : public ::testing::Test {
 protected:
  engine::testing::World world;
  frontend::InputMapper mapper;

  void SetUp() override {
    engine::Device::SetScreenSize(1080, 1920);
    // The window size comes first, then the pixel size, which must agree with the device's screen
    // size set above. Window point (100, 200) becomes (200, 1920 - 400) = (200, 1520).
    mapper.SetSizes({540, 960}, {1080, 1920});  // a dense screen: two pixels per window point
  }
  // All events go in before the world's frame, so a press and its release in one batch fall into
  // the same frame. The values are read after the frame, when the UI has had its chance to take
  // the press.
  Seen Frame(const std::vector<SDL_Event>& events) {
    for (const SDL_Event& e : events) mapper.Handle(e);
    world.RunFrames(1);
    return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0), Input::mousePosition(),
            Input::GetAxis("Mouse X")};
  }
};

TEST_F(FrontEndInput, RecordedSequenceReachesTheGame) {
  struct Step {
    const char* name;
    std::vector<SDL_Event> events;
    Seen expected;
  };
  // Each step starts from the state the one before it left, so they can't be reordered. The mouse
  // axis is a tenth of the pixels moved: dragging from 200 to 260 gives 6, and the finger's move
  // from 540 to 486 gives -5.4. A finger landing far from the last position gives 0, so a new
  // touch does not count as a drag.
  const std::vector<Step> steps = {
      {"pointer comes in", {Mouse(SDL_MOUSEMOTION, 100, 200)}, {false, false, false, {200, 1520}, 20}},
      {"press", {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)}, {true, true, false, {200, 1520}, 0}},
      {"drag right", {Mouse(SDL_MOUSEMOTION, 130, 200)}, {false, true, false, {260, 1520}, 6}},
      {"hold still", {}, {false, true, false, {260, 1520}, 0}},
      {"release", {Mouse(SDL_MOUSEBUTTONUP, 130, 200)}, {false, false, true, {260, 1520}, 0}},
      {"a touch's mouse twin is ignored", {Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)}, {false, false, false, {260, 1520}, 0}},
      {"finger down", {Finger(SDL_FINGERDOWN, 0.5f, 0.25f)}, {true, true, false, {540, 1440}, 0}},
      {"another finger does nothing", {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2), Finger(SDL_FINGERUP, 0.1f, 0.1f, 2)}, {false, true, false, {540, 1440}, 0}},
      {"finger drags left and lifts", {Finger(SDL_FINGERMOTION, 0.45f, 0.25f), Finger(SDL_FINGERUP, 0.45f, 0.25f)}, {false, false, true, {486, 1440}, -5.4f}},
  };
  for (const Step& s : steps) {
    const Seen got = Frame(s.events);
    SCOPED_TRACE(s.name);
    EXPECT_EQ(got.down, s.expected.down);
    EXPECT_EQ(got.held, s.expected.held);
    EXPECT_EQ(got.up, s.expected.up);
    EXPECT_NEAR(got.position.x, s.expected.position.x, 1e-3);
    EXPECT_NEAR(got.position.y, s.expected.position.y, 1e-3);
    EXPECT_NEAR(got.mouseX, s.expected.mouseX, 1e-3);
  }
}

TEST_F(FrontEndInput, KeysByNameAndEscapeQuits) {
  Frame({Key(SDL_KEYDOWN, SDLK_g), Key(SDL_KEYDOWN, SDLK_SPACE)});
  EXPECT_TRUE(Input::GetKeyDown("g"));
  EXPECT_TRUE(Input::GetKey("space"));
  EXPECT_FALSE(mapper.quitRequested());
  // "g" was never released, so it stays held through the repeat event, while "space" goes up in
  // the same frame.
  Frame({Key(SDL_KEYDOWN, SDLK_g, true), Key(SDL_KEYUP, SDLK_SPACE)});
  EXPECT_FALSE(Input::GetKeyDown("g"));  // a held key's repeats are not presses
  EXPECT_TRUE(Input::GetKey("g"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  // Escape asks to quit and still reaches the game as an ordinary key.
  Frame({Key(SDL_KEYDOWN, SDLK_ESCAPE)});
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(mapper.quitRequested());
  EXPECT_EQ(frontend::KeyName(SDLK_F3), "f3");
  EXPECT_EQ(frontend::KeyName(SDLK_7), "7");
}

TEST_F(FrontEndInput, ButtonsTakeTheirPressesBeforeTheGame) {
  auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
  // With two pixels to a canvas unit and two to a window point, canvas units and window points are
  // the same length here, so sizes can be compared directly with mouse coordinates.
  canvas->AddComponent<engine::ui::Canvas>()->scaleFactor = 2;
  auto* go = engine::GameObject::Create("Play", canvas->transform(), true);
  go->rectTransform()->SetSizeDelta({200, 100});  // window points 170..370 x 430..530
  go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<engine::ui::Button>();
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  // A picture that is no button does not stop the game's presses.
  auto* backdrop = engine::GameObject::Create("Backdrop", canvas->transform(), true);
  backdrop->rectTransform()->SetSizeDelta({270, 200});
  // Centred at window point (270, 480 + 300) = (270, 780), clear of the button, so the click there
  // meets only the picture.
  backdrop->rectTransform()->anchoredPosition = {0, -300};
  backdrop->AddComponent<engine::ui::Image>();

  struct Case {
    const char* name;
    std::vector<std::vector<SDL_Event>> frames;
    int clicks;
    bool gameSawPress;
  };
  // Where the press began decides who owns it until the release. Dragging off the button gives
  // neither a click nor a press for the game, and dragging onto it does not click. Every case ends
  // with a release, so the next one starts with nothing held.
  const std::vector<Case> cases = {
      {"click on the button", {{Mouse(SDL_MOUSEBUTTONDOWN, 270, 480)}, {Mouse(SDL_MOUSEBUTTONUP, 270, 480)}}, 1, false},
      {"tap on the button", {{Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Finger(SDL_FINGERUP, 0.5f, 0.5f)}}, 1, false},
      {"click beside it", {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 480)}, {Mouse(SDL_MOUSEBUTTONUP, 100, 480)}}, 0, true},
      {"click on a plain picture", {{Mouse(SDL_MOUSEBUTTONDOWN, 270, 780)}, {Mouse(SDL_MOUSEBUTTONUP, 270, 780)}}, 0, true},
      {"pressed on it, released away",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 270, 480)}, {Mouse(SDL_MOUSEMOTION, 100, 100)}, {Mouse(SDL_MOUSEBUTTONUP, 100, 100)}}, 0, false},
      {"pressed away, released on it",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)}, {Mouse(SDL_MOUSEMOTION, 270, 480)}, {Mouse(SDL_MOUSEBUTTONUP, 270, 480)}}, 0, true},
  };
  for (const Case& c : cases) {
    clicks = 0;
    bool sawPress = false;
    // With |= the right side runs every time, so all frames are played even after a press was
    // seen. A short-circuiting form would drop the later releases and leave the pointer held for
    // the next case.
    for (const auto& events : c.frames) sawPress |= Frame(events).down || Input::GetMouseButton(0);
    EXPECT_EQ(clicks, c.clicks) << c.name;
    EXPECT_EQ(sawPress, c.gameSawPress) << c.name;
  }

  // A button under a group that takes no input still keeps the press from the game.
  canvas->AddComponent<engine::ui::CanvasGroup>()->interactable = false;
  clicks = 0;
  const bool saw = Frame({Mouse(SDL_MOUSEBUTTONDOWN, 270, 480), Mouse(SDL_MOUSEBUTTONUP, 270, 480)}).down;
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(saw);
}

TEST_F(FrontEndInput, AClickOnAButtonOverTheFieldFiresNoShot) {
  // The content root has to be set before the template is loaded by its relative path.
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  engine::Assets::LoadTemplate("templates/crowd/Cannon.json")->Instantiate(glm::vec3(0.f));
  auto* canvas = engine::GameObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<engine::ui::Canvas>()->scaleFactor = 2;
  auto* go = engine::GameObject::Create("Pause", canvas->transform(), true);
  go->rectTransform()->SetSizeDelta({200, 100});  // window points 170..370 x 430..530
  go->AddComponent<engine::ui::Image>();
  int clicks = 0;
  go->AddComponent<engine::ui::Button>()->onClick.Add([&] { ++clicks; });
  // Gives the new cannon and button a frame of their own before the first press.
  Frame({});
  // Shots are counted by the BlueBots objects in the scene, so the count of 0 after the button
  // click shows that neither press nor release fired.
  const auto shots = [] { return engine::GameObject::FindObjectsOfType<BlueBots>().size(); };

  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 270, 480)});
  Frame({Mouse(SDL_MOUSEBUTTONUP, 270, 480)});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shots(), 0u);
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 270, 800)});
  Frame({Mouse(SDL_MOUSEBUTTONUP, 270, 800)});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shots(), 1u) << "a press on the field fires";
}

TEST_F(FrontEndInput, BlockedPointerGoesNowhere) {
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)});
  ASSERT_TRUE(Input::GetMouseButton(0));
  engine::ui::PointerRoute::SetBlocked(true);  // a full-screen video came up: the held press ends
  Frame({});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // While blocked, even a fresh press is not seen.
  Frame({Mouse(SDL_MOUSEBUTTONUP, 100, 100), Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)});
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Released before unblocking, so that the press below is a new one. The block is static state,
  // and lifting it keeps it from reaching other tests.
  Frame({Mouse(SDL_MOUSEBUTTONUP, 100, 100)});
  engine::ui::PointerRoute::SetBlocked(false);
  EXPECT_TRUE(Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)}).down);
}

}  // namespace
