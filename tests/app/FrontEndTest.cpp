// The front end's own parts: event lines, the desktop activity, and what the renderer puts on
// the screen (read back from the offscreen renderer).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/frontend/DesktopActivity.h"
#include "app/frontend/EventPrinter.h"
#include "app/render/Offscreen.h"
#include "core/GameEvent.h"
#include "engine/platform/Activity.h"
#include "engine/platform/Device.h"
#include "engine/reflect/Describe.h"
#include "engine/render/Shape.h"
#include "engine/render/WorldText.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
namespace frontend = kelvora::app::frontend;
namespace render = kelvora::app::render;

// Checks three front-end parts through what they give out: printed lines, messages to a listener,
// and pixels. Events and activity calls pass through a printer that writes one JSON line for each,
// stamped with the world's frame. The desktop activity is driven by explicit ticks, and its ad
// callbacks are collected by a component on an object named "AdsManager". The renderer tests build
// a small scene, draw it offscreen and read the picture back. Each test makes its own engine world
// first, and a picture is captured only after a draw.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Running two frames before the first event is what puts "frame":2 on each line. The wrapped
// activity prints a call and still hands it to the scripted one, whose answer comes back as the
// call's result. Events and calls are counted apart: four events and two calls make the six lines.
// Arguments keep their JSON types, an empty string is still printed as an argument, and inner
// quotes are escaped.
TEST(EventPrinterTest, OneLinePerEventAndCallWithItsFrame) {
  engine::testing::World world;
  std::ostringstream out;
  std::vector<std::string> heard;
  {
    // The printer lives in an inner block so that it is destroyed before the last LevelComplete,
    // while the output stream outlives it and can still be read.
    frontend::EventPrinter printer(out);
    printer.onEvent = [&](const std::string& e) { heard.push_back(e); };
    auto scripted = std::make_shared<engine::ScriptedActivity>();
    scripted->Answer("isRewardedVideoAdReady", true);
    auto activity = printer.Wrap(scripted);
    world.RunFrames(2);
    GameEvent::CurrencyUpdated.Invoke(5, 0);
    GameEvent::LevelComplete.Invoke();
    GameEvent::LevelFail.Invoke("");
    GameEvent::MessagePoped.Invoke("标题", "say \"hi\"");
    activity->Call("missionBegin", {"1-1"});
    EXPECT_TRUE(activity->CallBool("isRewardedVideoAdReady", {"videonet", 0}));
    EXPECT_EQ(scripted->CountCalls("missionBegin"), 1);  // passed on
    EXPECT_EQ(printer.count("LevelComplete"), 1);
    EXPECT_EQ(printer.events(), 4);
    EXPECT_EQ(printer.calls(), 2);
  }
  GameEvent::LevelComplete.Invoke();  // unsubscribed with the printer
  EXPECT_EQ(SplitLines(out.str()),
            (std::vector<std::string>{
                R"({"frame":2,"event":"CurrencyUpdated","args":[5,0]})",
                R"({"frame":2,"event":"LevelComplete"})",
                R"({"frame":2,"event":"LevelFail","args":[""]})",
                R"({"frame":2,"event":"MessagePoped","args":["标题","say \"hi\""]})",
                R"({"frame":2,"call":"missionBegin","args":["1-1"]})",
                R"({"frame":2,"call":"isRewardedVideoAdReady","args":["videonet",0],"result":true})",
            }));
  // The callback hears events only, so the two activity calls are absent, and so is the
  // LevelComplete raised after the printer was gone.
  EXPECT_EQ(heard, (std::vector<std::string>{"CurrencyUpdated", "LevelComplete", "LevelFail", "MessagePoped"}));
}

struct AdsListener : engine::Component {
  KV_COMPONENT(AdsListener)
 public:
  std::vector<std::string> got;
  void Rewarded(std::string) { got.push_back("reward"); }
  void Dismissed(std::string) { got.push_back("dismissed"); }
};
// The operation names are the ones the ad callbacks arrive under, so they must match exactly. The
// C++ method names are free.
KV_DESCRIBE(AdsListener, "test.AdsListener", engine::Component) {
  type.Op("OnRewardedVideoAdDidRewardUser", &AdsListener::Rewarded);
  type.Op("OnRewardedVideoAdDismissed", &AdsListener::Dismissed);
}

// Networks "videonet" (videos) and "banners" (no video placements).
std::string TwoNetworks() {
  // Both networks have a rewardedVideoAds entry, but the one for "banners" has an empty adsIds
  // list. That separates a network without placements from one that is not configured at all.
  return R"({"version":2,"adsDatas":[{"key":"videonet","rewardedVideoAds":{"weight":1,"adsIds":["v1"]}},)"
         R"({"key":"banners","rewardedVideoAds":{"weight":1,"adsIds":[]},"bannerAds":{"weight":1,"adsIds":["b1"]}}]})";
}

// Advances the activity and the world in step, 1/60 s at a time. The tick comes first, so the
// world's frame runs after anything that tick has caused. 170 steps are about 2.83 s, and the 12
// that follow bring the total to about 3.03 s, so the video's end must fall between the two.
void PlayVideo(engine::testing::World& world, frontend::DesktopActivity& activity, int frames) {
  for (int i = 0; i < frames; ++i) {
    activity.Tick(1.f / 60);
    world.RunFrames(1);
  }
}

TEST(DesktopActivityTest, VideoCountsDownThenRewardsAndDismisses) {
  engine::testing::World world;
  auto* listener = GameObject::Create("AdsManager")->AddComponent<AdsListener>();
  frontend::DesktopActivity activity;
  EXPECT_FALSE(activity.CallBool("isRewardedVideoAdReady", {"videonet", 0}));  // nothing configured yet
  activity.Call("initAds", {TwoNetworks()});
  EXPECT_EQ(activity.adsConfig().version, 2);
  EXPECT_TRUE(activity.CallBool("isRewardedVideoAdReady", {"videonet", 0}));
  EXPECT_FALSE(activity.CallBool("isRewardedVideoAdReady", {"banners", 0}));
  EXPECT_FALSE(activity.CallBool("isRewardedVideoAdReady", {"other", 0}));
  activity.Call("showRewardedVideoAd", {"videonet", 0});
  EXPECT_TRUE(activity.videoPlaying());
  EXPECT_FALSE(activity.CallBool("isRewardedVideoAdReady", {"videonet", 0}));  // one at a time
  PlayVideo(world, activity, 170);  // 2.83 s
  EXPECT_TRUE(listener->got.empty());
  PlayVideo(world, activity, 12);
  EXPECT_FALSE(activity.videoPlaying());
  // The order matters here: the reward arrives before the dismissal.
  EXPECT_EQ(listener->got, (std::vector<std::string>{"reward", "dismissed"}));

  activity.Call("refresh", {"{not json"});  // kept as it was
  EXPECT_EQ(activity.adsConfig().version, 2);
  activity.Call("showBannerAd", {"banners", 0});
  EXPECT_TRUE(activity.CallBool("isBannerAdShown"));
  activity.Call("hideBannerAd");
  EXPECT_FALSE(activity.CallBool("isBannerAdShown"));
  activity.Call("customEvent", {"levelComplete", "{}"});
  EXPECT_EQ(world.CountLog(engine::LogLevel::Info, "analytics: {\"call\":\"customEvent\""), 1);
}

TEST(DesktopActivityTest, FailingVideosAreDismissedWithoutTheReward) {
  engine::testing::World world;
  auto* listener = GameObject::Create("AdsManager")->AddComponent<AdsListener>();
  frontend::DesktopActivity activity(/*failVideos=*/true);
  activity.Call("initAds", {TwoNetworks()});
  activity.Call("showRewardedVideoAd", {"videonet", 0});
  // 190 steps are about 3.17 s, longer than the 182 after which a normal video has ended, so a
  // reward that was merely late would show up too.
  PlayVideo(world, activity, 190);
  EXPECT_EQ(listener->got, std::vector<std::string>{"dismissed"});
}

// The colour of one pixel of a picture.
engine::Color At(const engine::Texture& t, int x, int y) {
  // Rows are stored from the top, four bytes to a pixel. In a picture 540 wide, pixel (330, 180)
  // starts at byte (180 * 540 + 330) * 4 = 390120. The cast makes the whole sum size_t arithmetic.
  // Nothing checks the bounds, so x and y must lie inside the picture.
  const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
  return {t.rgba[i] / 255.f, t.rgba[i + 1] / 255.f, t.rgba[i + 2] / 255.f, t.rgba[i + 3] / 255.f};
}

// Alpha is not compared. The default tolerance lets each channel be off by up to 7 of 255 steps,
// since 7 / 255 is 0.027 and 8 / 255 is already 0.031.
bool Near(engine::Color a, engine::Color b, float eps = 0.03f) {
  return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

// The position is measured from the parent's centre with y upwards. On a 540 x 960 screen, {0,
// 300} puts the panel's centre at SDL y 480 - 300 = 180.
GameObject* Panel(GameObject* parent, glm::vec2 at, glm::vec2 size, engine::Color color) {
  GameObject* go = GameObject::Create("Panel", parent->transform(), true);
  go->rectTransform()->anchoredPosition = at;
  go->rectTransform()->SetSizeDelta(size);
  go->AddComponent<engine::ui::Image>()->color = color;
  return go;
}

TEST(RendererTest, CanvasesDrawOverTheWorldInOrder) {
  engine::testing::World world;
  engine::Device::SetScreenSize(540, 960);
  render::Offscreen screen(540, 960);
  ASSERT_TRUE(screen.ok());

  // A red sphere in the middle of the lanes.
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->localPosition = {0, 0.5f, 5};
  auto* shape = ball->AddComponent<engine::Shape>();
  shape->kind = engine::ShapeKind::Sphere;
  shape->size = glm::vec3(1.f);
  shape->color = {1, 0, 0, 1};
  screen.Draw();  // sizes the camera to the screen
  // Projected with the renderer's own camera, so the sample point follows the ball if the view
  // changes. It has to be read after the draw above.
  const glm::vec2 ballAt = screen.renderer().camera().Project({0, 0.5f, 5})->screen;

  // Two canvases: the later sorting order draws on top.
  GameObject* back = GameObject::Create("Back", nullptr, true);
  back->AddComponent<engine::ui::Canvas>()->sortingOrder = 1;
  GameObject* front = GameObject::Create("Front", nullptr, true);
  front->AddComponent<engine::ui::Canvas>()->sortingOrder = 2;
  Panel(back, {0, 300}, {200, 100}, {0, 0, 1, 1});       // blue, SDL y 130..230 around x 270
  Panel(front, {50, 300}, {200, 100}, {0, 1, 0, 1});     // green over its right part
  GameObject* faded = Panel(front, {0, -300}, {200, 100}, {1, 1, 1, 1});
  faded->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
  GameObject* label = GameObject::Create("Label", front->transform(), true);
  label->rectTransform()->anchoredPosition = {0, -420};
  label->rectTransform()->SetSizeDelta({400, 80});
  auto* text = label->AddComponent<engine::ui::Text>();
  text->text = "关卡 1";
  text->fontSize = 48;
  text->color = {1, 1, 0, 1};
  text->alignment = engine::ui::TextAnchor::MiddleCenter;

  world.RunFrames(1);
  screen.Draw();
  const engine::Texture shot = screen.Capture();
  ASSERT_EQ(shot.width, 540);
  // The wide tolerance leaves room for shading: red must be above 0.5, green and blue below it.
  EXPECT_TRUE(Near(At(shot, static_cast<int>(ballAt.x), static_cast<int>(ballAt.y)), {1, 0, 0, 1}, 0.5f));
  EXPECT_TRUE(Near(At(shot, 200, 180), {0, 0, 1, 1}));
  // x 330 lies in both panels, blue covering 170..370 and green 220..420, so green here proves the
  // order. x 200 above is in the blue one alone.
  EXPECT_TRUE(Near(At(shot, 330, 180), {0, 1, 0, 1}));
  const engine::Color under = At(shot, 270, 780);  // behind the invisible panel: not white
  EXPECT_FALSE(Near(under, {1, 1, 1, 1}));
  // The Chinese label is drawn (yellow pixels) within its rect.
  int yellow = 0;
  // The label's rect on the screen: its centre is at SDL y 480 + 420 = 900, which gives rows
  // 860..940 and columns 70..470. Only a small share of those pixels has to be yellow, because
  // glyphs leave most of the rect empty.
  for (int y = 860; y < 940; ++y)
    for (int x = 70; x < 470; ++x) yellow += Near(At(shot, x, y), {1, 1, 0, 1}, 0.1f);
  EXPECT_GT(yellow, 200);
  EXPECT_GE(screen.renderer().stats().texts, 1);
  EXPECT_EQ(screen.renderer().stats().shapes, 1);
}

// The label's colour is left at its default, which is expected to come out white. The search
// covers a box of about 60 x 40 pixels around the projected position, so the test depends on where
// the text lands and not on exact glyph shapes.
TEST(RendererTest, WorldLabelsFaceTheCamera) {
  engine::testing::World world;
  engine::Device::SetScreenSize(540, 960);
  render::Offscreen screen(540, 960);
  GameObject* gate = GameObject::Create("Gate");
  gate->transform()->localPosition = {0, 0.5f, 4};
  auto* label = gate->AddComponent<engine::WorldText>();
  label->text = "+3";
  label->size = 0.6f;
  screen.Draw();
  ASSERT_EQ(screen.renderer().stats().labels, 1);
  const glm::vec2 at = screen.renderer().camera().Project({0, 0.5f, 4})->screen;
  const engine::Texture shot = screen.Capture();
  int white = 0;
  for (int y = static_cast<int>(at.y) - 20; y < at.y + 20; ++y)
    for (int x = static_cast<int>(at.x) - 30; x < at.x + 30; ++x) white += Near(At(shot, x, y), {1, 1, 1, 1}, 0.1f);
  EXPECT_GT(white, 30);
}

}  // namespace
