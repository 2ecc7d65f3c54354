/*
 * Checks the UI from layout to input: where rects land on the screen, how canvases scale, how
 * groups combine, and which button or slider a pointer reaches. The fixture builds one canvas, and
 * its helpers hang panels and buttons under it; each button logs its name in clicks, so a test can
 * tell who was clicked and how often. Layout is given in canvas units but pointer positions in
 * screen pixels, so expected numbers pass through the canvas's scale factor. Direct pointer calls
 * act at once, while routed ones wait for the next frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerRoute.h"
#include "engine/ui/Slider.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
namespace ui = engine::ui;

class UiTest : public ::testing::Test {
 protected:
  // Declared first so that it exists before the canvas object below is created.
  engine::testing::World world;  // the screen is 1280 x 720
  GameObject* canvasObject = GameObject::Create("Canvas", nullptr, true);
  ui::Canvas* canvas = canvasObject->AddComponent<ui::Canvas>();
  std::vector<std::string> clicks;

  static RectTransform* Place(GameObject* go, glm::vec2 at, glm::vec2 size) {
    auto* rt = go->rectTransform();
    rt->anchoredPosition = at;
    rt->SetSizeDelta(size);
    return rt;
  }
  // A null parent means the fixture's canvas. With the default position the panel sits in the
  // middle of the screen, where Center() points.
  GameObject* Panel(const std::string& name, engine::Transform* parent, glm::vec2 at = {0, 0}, glm::vec2 size = {400, 400}) {
    auto* go = GameObject::Create(name, parent ? parent : canvasObject->transform(), true);
    Place(go, at, size);
    return go;
  }
  // The image gives the pointer something to hit, and the button reacts to it. The listener keeps
  // its own copy of the name, as it outlives this call.
  ui::Button* MakeButton(const std::string& name, engine::Transform* parent, glm::vec2 at = {0, 0}, glm::vec2 size = {200, 100}) {
    GameObject* go = Panel(name, parent, at, size);
    go->AddComponent<ui::Image>();
    auto* b = go->AddComponent<ui::Button>();
    b->onClick.Add([this, name] { clicks.push_back(name); });
    return b;
  }
  static glm::vec2 Center() { return {640, 360}; }
};

TEST_F(UiTest, RectsOnTheScreen) {
  struct Case {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, at, size;
    Rect expected;  // pixels, origin bottom-left
  };
  // Scale factor 2: the canvas is 640 x 360 units, its centre at pixel (640, 360).
  const std::vector<Case> cases = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {560, 350, 200, 100}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {20, 20, 1240, 680}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {30, 30}, {10, 650, 60, 60}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40}, {0, 0, 1280, 80}},
  };
  // With two pixels to a unit, the centred case has its middle at (640 + 20, 360 + 40) and
  // measures 200 x 100 pixels, so its corner is (560, 350). In the stretched case the size is
  // added to the anchors' span: 640 - 20 = 620 units, or 1240 pixels.
  canvas->scaleFactor = 2;
  for (const Case& c : cases) {
    GameObject* go = Panel(c.name, nullptr);
    auto* rt = go->rectTransform();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    Place(go, c.at, c.size);
    auto r = ui::ScreenRect(rt);
    // Stops the test here, since the next line reads through the optional.
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(*r, c.expected) << c.name << ": " << r->x << ", " << r->y << ", " << r->width << ", " << r->height;
  }
  EXPECT_EQ(canvasObject->rectTransform()->rect().size(), glm::vec2(640, 360));

  // A scaled parent scales its children about its pivot; the screen size follows the device.
  GameObject* parent = Panel("parent", nullptr, {100, 0}, {200, 200});
  parent->transform()->localScale = glm::vec3(0.5f);
  // The parent's centre is 100 units right of the middle, pixel 840. Its scale halves the child's
  // offset to 50 units, so the child's centre is at 940. The child's 100 units shrink to 50, which
  // is 100 pixels, so its left edge is 890.
  GameObject* child = Panel("child", parent->transform(), {100, 0}, {100, 100});
  EXPECT_EQ(*ui::ScreenRect(child->rectTransform()), (Rect{890, 310, 100, 100}));
  // The middle of the screen moves to (320, 180) while the scale factor stays 2, so the offsets in
  // pixels are unchanged: 320 + 200 + 100 - 50 = 570.
  engine::Device::SetScreenSize(640, 360);
  EXPECT_EQ(*ui::ScreenRect(child->rectTransform()), (Rect{570, 130, 100, 100}));
  EXPECT_FALSE(ui::ScreenRect(GameObject::Create("loose", nullptr, true)->rectTransform())) << "not under a canvas";
}

// A layout made for one phone fits another: the canvas scales until its reference fits the screen.
TEST_F(UiTest, AReferenceResolutionScalesTheCanvasToTheScreen) {
  struct Case {
    int width, height;
    float scale;
    glm::vec2 units;  // the canvas's size in units
  };
  // The factor is the smaller of width / 540 and height / 960. For 1080 x 2400 that is min(2, 2.5)
  // = 2, which leaves 2400 / 2 = 1200 units of height.
  const std::vector<Case> cases = {
      {540, 960, 1, {540, 960}},
      {1080, 1920, 2, {540, 960}},
      {1080, 2400, 2, {540, 1200}},  // taller: as wide, the rest is more room
      {1200, 1920, 2, {600, 960}},   // wider: as tall
  };
  canvas->referenceResolution = {540, 960};
  GameObject* button = Panel("button", nullptr, {0, 0}, {100, 50});
  for (const Case& c : cases) {
    engine::Device::SetScreenSize(c.width, c.height);
    auto r = ui::ScreenRect(button->rectTransform());
    ASSERT_TRUE(r);
    EXPECT_EQ(canvas->scaleFactor, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(canvasObject->rectTransform()->rect().size(), c.units) << c.width << "x" << c.height;
    EXPECT_EQ(r->width, 100 * c.scale);
    EXPECT_EQ(r->x + r->width / 2, c.width / 2.f) << "centred";
  }
  canvas->referenceResolution = {0, 0};
  // A reference of 540 x 960 would give a factor of 1 on the screen set below, so a surviving 1.5
  // shows that the reference is off.
  canvas->scaleFactor = 1.5f;
  engine::Device::SetScreenSize(540, 960);
  ui::ScreenRect(button->rectTransform());
  EXPECT_EQ(canvas->scaleFactor, 1.5f) << "without a reference, the factor stays as set";
}

TEST_F(UiTest, SizeWithCurrentAnchors) {
  GameObject* go = Panel("bar", nullptr);
  auto* rt = go->rectTransform();
  rt->anchorMin = {0.25f, 0.5f};
  rt->anchorMax = {0.75f, 0.5f};
  // Axis 0 is the width. The size delta is what the anchors do not already cover: 700 - 640 = 60.
  rt->SetSizeWithCurrentAnchors(0, 700);
  EXPECT_EQ(rt->sizeDelta().x, 60);  // the anchors span 640 of the 1280-unit canvas
  EXPECT_EQ(rt->rect().width, 700);
}

TEST_F(UiTest, GroupsCombine) {
  GameObject* outer = Panel("outer", nullptr);
  auto* g1 = outer->AddComponent<ui::CanvasGroup>();
  g1->alpha = 0.5f;
  g1->interactable = false;
  GameObject* inner = Panel("inner", outer->transform());
  auto* g2 = inner->AddComponent<ui::CanvasGroup>();
  g2->alpha = 0.5f;
  // Alphas multiply, 0.5 * 0.5 = 0.25, while a single group that is not interactable is enough to
  // turn the whole chain off.
  EXPECT_FLOAT_EQ(ui::CombinedGroups(inner).alpha, 0.25f);
  EXPECT_FALSE(ui::CombinedGroups(inner).interactable);
  g2->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(ui::CombinedGroups(inner).alpha, 0.5f);
  EXPECT_TRUE(ui::CombinedGroups(inner).interactable);
  // The parent has to count again, or the next check would not see its blocksRaycasts.
  g2->ignoreParentGroups = false;
  g1->blocksRaycasts = false;
  EXPECT_FALSE(ui::CombinedGroups(inner).blocksRaycasts) << "a group above that lets the pointer through";
  g1->SetEnabled(false);
  EXPECT_FLOAT_EQ(ui::CombinedGroups(inner).alpha, 0.5f) << "a disabled group has no effect";
}

TEST_F(UiTest, TheTopmostButtonTakesTheClick) {
  MakeButton("below", nullptr);
  // Spans pixels 590 to 790, so both buttons cover the centre, and the later sibling wins.
  ui::Button* above = MakeButton("above", nullptr, {50, 0});
  EXPECT_EQ(ui::Tap(Center()), above);
  EXPECT_EQ(clicks, std::vector<std::string>{"above"});

  // A root canvas with a higher order is on top of the first one, whatever the hierarchy.
  GameObject* overlay = GameObject::Create("Overlay", nullptr, true);
  overlay->AddComponent<ui::Canvas>()->sortingOrder = 1;
  GameObject* front = GameObject::Create("front", overlay->transform(), true);
  front->AddComponent<ui::Image>();
  Place(front, {0, 0}, {10, 10});
  // Created last but left at the default order and empty, so that coming later in the hierarchy is
  // not what decides.
  GameObject::Create("Later", nullptr, true)->AddComponent<ui::Canvas>();
  EXPECT_EQ(ui::Raycast(Center()), front);
  EXPECT_EQ(ui::Tap(Center()), nullptr) << "an image with no button swallows the tap";
  EXPECT_EQ(ui::Raycast({10, 10}), nullptr);
}

TEST_F(UiTest, GroupsDecideWhetherAButtonTakesTheClick) {
  struct Case {
    const char* name;
    bool interactable, blocks;
    std::vector<std::string> clicked;
  };
  const std::vector<Case> cases = {
      {"open group", true, true, {"top"}},
      {"not blocking: the tap goes through", true, false, {"bottom"}},
      {"not interactable: swallowed", false, true, {}},
  };
  for (const Case& c : cases) {
    clicks.clear();
    GameObject* bottomPanel = Panel("bottomPanel", nullptr);
    MakeButton("bottom", bottomPanel->transform());
    GameObject* topPanel = Panel("topPanel", nullptr);
    auto* group = topPanel->AddComponent<ui::CanvasGroup>();
    group->interactable = c.interactable;
    group->blocksRaycasts = c.blocks;
    ui::Button* top = MakeButton("top", topPanel->transform());
    // True only when the named button itself took the click. In the second case it is false
    // although the button underneath was clicked.
    EXPECT_EQ(ui::ClickButton(top), c.clicked == std::vector<std::string>{"top"}) << c.name;
    EXPECT_EQ(clicks, c.clicked) << c.name;
    engine::Destroy(bottomPanel);
    engine::Destroy(topPanel);
    // Destroyed objects go at the end of a frame. Without this one, the panels of this case would
    // still be there for the next.
    world.RunFrames(1);
  }
}

TEST_F(UiTest, ButtonsThatDoNotTakeClicks) {
  ui::Button* b = MakeButton("b", nullptr);
  b->interactable = false;
  EXPECT_FALSE(ui::ClickButton("b"));
  b->interactable = true;
  b->SetEnabled(false);
  EXPECT_FALSE(ui::ClickButton("Canvas/b"));
  b->SetEnabled(true);
  // Pressed on one button, released on another: no click.
  MakeButton("other", nullptr, {400, 0});
  ui::PointerDown(Center());
  EXPECT_EQ(ui::PointerUp(Center() + glm::vec2(800, 0)), nullptr);
  EXPECT_TRUE(clicks.empty());
  // After the abandoned press the button takes a fresh click, which is the only entry the final
  // check expects.
  EXPECT_TRUE(ui::ClickButton("Canvas/b"));
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(ui::ClickButton("b"));
  EXPECT_FALSE(ui::ClickButton("Canvas/missing"));
  EXPECT_EQ(clicks, std::vector<std::string>{"b"});
}

TEST_F(UiTest, ClickButtonByPathFromAnyObject) {
  GameObject* dialog = Panel("Dialog", nullptr);
  GameObject* content = Panel("Content", dialog->transform());
  MakeButton("Ok", content->transform());
  // A path may start at any object above the button, or be just its name. All three calls reach
  // the same button, hence three clicks.
  EXPECT_TRUE(ui::ClickButton("Dialog/Content/Ok"));
  EXPECT_TRUE(ui::ClickButton("Content/Ok"));
  EXPECT_TRUE(ui::ClickButton("Ok"));
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UiTest, RoutedPressesReachTheUiNotTheGame) {
  MakeButton("play", nullptr);
  ui::PointerRoute::Down(Center());
  ui::PointerRoute::Up(Center());
  EXPECT_TRUE(clicks.empty()) << "input is applied at the start of the next frame";
  world.RunFrames(1);
  EXPECT_EQ(clicks, std::vector<std::string>{"play"});
  EXPECT_FALSE(engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonUp(0)) << "the UI took it";
  // Further frames must not apply the same press again.
  world.RunFrames(2);
  EXPECT_EQ(clicks.size(), 1u);
  ui::PointerRoute::Down({5, 5});  // beside the button: the game's
  world.RunFrames(1);
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiTest, SlidersFollowThePointer) {
  GameObject* go = Panel("volume", nullptr, {0, 0}, {200, 20});
  auto* slider = go->AddComponent<ui::Slider>();
  slider->minValue = -80;
  slider->maxValue = 0;
  GameObject* fill = Panel("fill", go->transform());
  slider->fillRect = fill->rectTransform();
  std::vector<float> seen;
  slider->valueChanged.Add([&](float v) { seen.push_back(v); });
  // At a scale factor of 1 the slider spans pixels 540 to 740.
  ui::PointerDown({590, 360});
  ui::PointerMove({740, 360});
  ui::PointerUp({900, 360});
  EXPECT_EQ(seen, (std::vector<float>{-60, 0}));
  EXPECT_EQ(fill->rectTransform()->anchorMax, glm::vec2(1, 1));
  slider->wholeNumbers = true;
  // Rounded to -12, which is (-12 + 80) / 80 = 0.85 of the range.
  slider->SetValue(-12.4f);
  EXPECT_EQ(slider->value(), -12);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.85f);
  slider->SetValue(-12);
  EXPECT_EQ(seen.size(), 3u) << "no notification without a change";
  // Dragging needs an interactable slider under interactable groups.
  auto* group = go->AddComponent<ui::CanvasGroup>();
  group->interactable = false;
  // The left edge would give -80, so an unchanged -12 shows that the press was ignored.
  ui::PointerDown({540, 360});
  ui::PointerUp({540, 360});
  EXPECT_EQ(slider->value(), -12);
  group->interactable = true;
  slider->interactable = false;
  ui::Tap({540, 360});
  EXPECT_EQ(slider->value(), -12);
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
