/*
 * Tests small UI helpers one at a time, each in a fresh world: a fill bar, an award panel, a black
 * and white switcher, removal of children by component type, and a consumer that renders a camera
 * into a UI image. Several of them finish their work later than the call that asks for it, so the
 * checks come in pairs, before and after a frame. The consumer tests share a fixture that leaves
 * the preview inactive, and each test activates it when its own settings are in place.
 */
#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ServicesManager.h"
#include "widgets/BlackSwitcher.h"
#include "widgets/FillBar.h"
#include "widgets/GameAwardPanel.h"
#include "widgets/RenderTextureConsumer.h"
#include "widgets/UITools.h"

namespace {

using engine::GameObject;
using Kelvora::UI::FillBar;
using Kelvora::UI::GameAwardPanel;
using Kelvora::Utils::BlackSwitcher;
using Kelvora::Utils::RenderTextureConsumer;
using Kelvora::Utils::UITools;

TEST(FillBarTest, SetsTheFillWithinZeroAndOne) {
  engine::testing::World world;
  auto* go = GameObject::Create("Bar", nullptr, true);
  auto* bar = go->AddComponent<FillBar>();
  auto* fill = GameObject::Create("Fill", go->transform(), true)->AddComponent<engine::ui::Image>();
  bar->fill = fill;
  // Values beyond either end are clamped: 1.5 gives a full bar and -0.5 an empty one.
  for (auto [value, shown] : {std::pair{0.25f, 0.25f}, {1.5f, 1.f}, {-0.5f, 0.f}}) {
    bar->SetValue(value);
    EXPECT_FLOAT_EQ(fill->fillAmount, shown);
  }
  bar->fill = nullptr;
  bar->SetValue(0.5f);  // nothing to fill: nothing happens
}

TEST(GameAwardPanelTest, ShowsIconAndPlusCountWhenFirstActive) {
  engine::testing::World world;
  auto* go = GameObject::Create("Award", nullptr, true);
  auto* panel = go->AddComponent<GameAwardPanel>();
  auto* image = GameObject::Create("Icon", go->transform(), true)->AddComponent<engine::ui::Image>();
  auto* text = GameObject::Create("Amount", go->transform(), true)->AddComponent<engine::ui::Text>();
  auto coin = std::make_shared<engine::Sprite>();
  // Setup only stores the values; text and icon are filled in during the first frame, hence the
  // empty text just below.
  panel->Setup(25, coin);
  EXPECT_EQ(text->text, "");
  world.RunFrames(1);
  EXPECT_EQ(text->text, "+25");
  EXPECT_EQ(image->sprite, coin);
}

TEST(BlackSwitcherTest, ShowsWhiteAndHidesBlackWithOrWithoutTheServices) {
  for (bool withServices : {false, true}) {
    SCOPED_TRACE(withServices);
    // A new world for each round, so the services of one cannot reach the other.
    engine::testing::World world;
    if (withServices) GameObject::Create("Services")->AddComponent<Kelvora::Bridge::ServicesManager>();
    auto* go = GameObject::Create("Switch");
    go->SetActive(false);
    auto* s = go->AddComponent<BlackSwitcher>();
    GameObject* white = GameObject::Create("White", go->transform());
    GameObject* black = GameObject::Create("Black", go->transform());
    // Hidden beforehand, so that finding it active later proves the switcher turned it on.
    white->SetActive(false);
    s->white = white;
    s->black = black;
    go->SetActive(true);
    EXPECT_TRUE(white->activeSelf());
    EXPECT_FALSE(black->activeSelf());
  }
}

TEST(RemoveChildrenByTypeTest, RemovesEveryActiveCarrierRootIncluded) {
  engine::testing::World world;
  struct Case {
    bool rootCarries;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rootCarries);
    GameObject* root = GameObject::Create("List", nullptr, true);
    if (c.rootCarries) root->AddComponent<FillBar>();
    GameObject* row = GameObject::Create("Row", root->transform(), true);
    row->AddComponent<FillBar>();
    // Sits below an object without the component, which shows that the search goes deeper than
    // direct children and through non-carriers.
    GameObject* deep = GameObject::Create("Deep", GameObject::Create("Plain", root->transform(), true)->transform(), true);
    deep->AddComponent<FillBar>();
    GameObject* hidden = GameObject::Create("Hidden", root->transform(), true);
    hidden->AddComponent<FillBar>();
    hidden->SetActive(false);
    GameObject* off = GameObject::Create("Off", root->transform(), true);
    // The object is active but its component is disabled, which is enough for it to be spared.
    off->AddComponent<FillBar>()->SetEnabled(false);
    // A Ref turns false once its object is destroyed, whereas the raw pointers would dangle.
    engine::Ref<GameObject> rootRef = root, rowRef = row, deepRef = deep, hiddenRef = hidden, offRef = off;

    UITools::RemoveChildrenByType<FillBar>(root->transform());
    EXPECT_TRUE(rowRef);  // at the end of the frame
    world.RunFrames(1);
    EXPECT_FALSE(rowRef);
    EXPECT_FALSE(deepRef);
    EXPECT_EQ(static_cast<bool>(rootRef), !c.rootCarries);
    // Only checked when the root survives, because a destroyed root takes its whole subtree along,
    // hidden and disabled carriers included.
    if (!c.rootCarries) {
      EXPECT_TRUE(hiddenRef);
      EXPECT_TRUE(offRef);
      engine::Destroy(root);
      world.RunFrames(1);
    }
  }
}

class RenderTextureConsumerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Device::SetScreenSize(900, 1500);
    GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
    // Texture sizes are rect sizes times this factor: 200 x 100 becomes 300 x 150 pixels.
    canvas->AddComponent<engine::ui::Canvas>()->scaleFactor = 1.5f;
    GameObject* stage = GameObject::Create("Stage");
    stage->transform()->localPosition = {1000, 0, 0};
    camera = GameObject::Create("PreviewCamera", stage->transform())->AddComponent<engine::Camera>();
    // Starts disabled, so a camera found enabled later was switched on by the consumer.
    camera->SetEnabled(false);
    preview = GameObject::Create("Preview", canvas->transform(), true);
    preview->SetActive(false);
    preview->rectTransform()->SetSizeDelta({200, 100});
    image = preview->AddComponent<engine::ui::RawImage>();
    consumer = preview->AddComponent<RenderTextureConsumer>();
    consumer->SetCamera(camera);
  }
  // The setting is global; left at 4, it would carry over into the tests that follow.
  void TearDown() override { engine::QualitySettings::antiAliasing = 0; }

  engine::testing::World world;
  engine::Camera* camera = nullptr;
  GameObject* preview = nullptr;
  engine::ui::RawImage* image = nullptr;
  RenderTextureConsumer* consumer = nullptr;
};

TEST_F(RenderTextureConsumerTest, TextureOfThePixelSizeAMomentAfterEnabling) {
  preview->SetActive(true);
  // Enabling only starts a short delay, so there is no texture until a frame has run.
  EXPECT_EQ(consumer->texture(), nullptr);
  world.RunFrames(1);  // past 0.01 s
  const auto rt = consumer->texture();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->width, 300);
  EXPECT_EQ(rt->height, 150);
  EXPECT_EQ(rt->depth, 16);
  EXPECT_EQ(rt->format, engine::RenderTextureFormat::ARGB32);
  // A quality setting of 0 turns into one sample per pixel, while 4 is passed on unchanged in the
  // next test.
  EXPECT_EQ(rt->antiAliasing, 1);
  EXPECT_TRUE(rt->IsCreated());
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(camera->targetTexture, rt);
  EXPECT_EQ(image->texture, rt);
}

TEST_F(RenderTextureConsumerTest, AResizeReleasesTheOldTextureFirstThenMakesANewOne) {
  // Set before activation, since the sample count is taken when the texture is made.
  engine::QualitySettings::antiAliasing = 4;
  preview->SetActive(true);
  world.RunFrames(1);
  const auto old = consumer->texture();
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->antiAliasing, 4);
  // The release happens inside this call. The camera loses its target at the same time, so it
  // never points at a released texture while the new one is pending.
  preview->rectTransform()->SetSizeDelta({120.5f, 80});
  EXPECT_FALSE(old->IsCreated());
  EXPECT_EQ(consumer->texture(), nullptr);
  EXPECT_EQ(camera->targetTexture, nullptr);
  world.RunFrames(1);
  const auto now = consumer->texture();
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_EQ(now->width, 180);  // 180.75 truncated
  EXPECT_EQ(now->height, 120);
  EXPECT_EQ(camera->targetTexture, now);
}

TEST_F(RenderTextureConsumerTest, TwoResizesWithinTheDelayLeaveOneTexture) {
  preview->SetActive(true);
  world.RunFrames(1);
  // Each resize starts the delay again or replaces the pending size; what counts is that only the
  // last width is used, 150 * 1.5 = 225.
  preview->rectTransform()->SetSizeDelta({100, 100});
  preview->rectTransform()->SetSizeDelta({150, 100});
  world.RunFrames(1);
  const auto rt = consumer->texture();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->width, 225);
  EXPECT_EQ(camera->targetTexture, rt);
}

TEST_F(RenderTextureConsumerTest, DisablingReleasesAndStopsTheCamera) {
  preview->SetActive(true);
  world.RunFrames(1);
  // Held here so that the texture can still be asked about its state after the consumer lets go of
  // it.
  const auto rt = consumer->texture();
  consumer->SetEnabled(false);
  EXPECT_FALSE(rt->IsCreated());
  EXPECT_EQ(consumer->texture(), nullptr);
  EXPECT_FALSE(camera->enabled());
  // Disabled within the delay: no texture arrives later.
  consumer->SetEnabled(true);
  consumer->SetEnabled(false);
  // Two frames, about 0.033 s, go well past the 0.01 s delay, so a creation still pending would
  // show up.
  world.RunFrames(2);
  EXPECT_EQ(consumer->texture(), nullptr);
  EXPECT_FALSE(camera->enabled());
}

TEST_F(RenderTextureConsumerTest, NoCameraNoTexture) {
  // Takes back the camera that SetUp assigned, before the preview is first activated.
  consumer->SetCamera(nullptr);
  preview->SetActive(true);
  world.RunFrames(2);
  EXPECT_EQ(consumer->texture(), nullptr);
  EXPECT_EQ(image->texture, nullptr);
}

}  // namespace
