// A screen as a player sees it: a currency label, a fill bar, an award line, a video button (one
// with a video ready, one without that shows its replacement) and a preview of the cannon drawn by
// an off-screen camera, read back from the offscreen renderer.
#include <cstdlib>
#include <filesystem>

#include "app/render/Offscreen.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/testing/NetWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/widgets/WidgetFixture.h"
#include "widgets/CurrencyLabel.h"
#include "widgets/FillBar.h"
#include "widgets/GameAwardPanel.h"
#include "screens/RewardVideoButton.h"
#include "services/AdsManager.h"
#include "widgets/RenderTextureConsumer.h"

namespace {

using engine::GameObject;
namespace render = kelvora::app::render;

// Reads one pixel as channels from 0 to 1. Rows are packed without padding at four bytes a pixel:
// in a 540 wide image, (70, 310) starts at byte (310 * 540 + 70) * 4 = 669880. There is no bounds
// check, so x and y must lie inside the texture.
engine::Color At(const engine::Texture& t, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
  return {t.rgba[i] / 255.f, t.rgba[i + 1] / 255.f, t.rgba[i + 2] / 255.f, t.rgba[i + 3] / 255.f};
}

// Alpha is ignored. The default tolerance of 0.05 is just under 13 steps of 255, so a channel of
// 30 matches 18 to 42.
bool Near(engine::Color a, engine::Color b, float eps = 0.05f) {
  return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
}

// Counts matching pixels in a rectangle whose right and bottom edges, x1 and y1, are excluded.
int Count(const engine::Texture& t, int x0, int y0, int x1, int y1, engine::Color c, float eps = 0.05f) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Near(At(t, x, y), c, eps);
  return n;
}

class PreviewScreenTest : public WidgetTest {
 protected:
  GameObject* Place(const char* file, GameObject* parent, glm::vec2 at) {
    GameObject* go = engine::Instantiate(engine::Assets::LoadTemplate(file), parent->transform());
    if (go->rectTransform()) go->rectTransform()->anchoredPosition = at;
    return go;
  }
};

TEST_F(PreviewScreenTest, LabelAndCameraPreviewOnOneScreen) {
  engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
  // The same size as the offscreen renderer below, so layout units and captured pixels line up.
  engine::Device::SetScreenSize(540, 960);
  render::Offscreen screen(540, 960);
  ASSERT_TRUE(screen.ok());
  // Set before the labels exist, so they show it on activation without a pulse to wait for.
  manager()->UpdateCurrency(120, 0);

  GameObject* stage = engine::Instantiate(engine::Assets::LoadTemplate("templates/widgets/PreviewStage.json"));
  auto* camera = stage->GetComponentInChildren<engine::Camera>();
  ASSERT_NE(camera, nullptr);

  GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
  canvas->AddComponent<engine::ui::Canvas>();
  GameObject* panel = GameObject::Create("Panel", canvas->transform(), true);
  panel->rectTransform()->SetSizeDelta({480, 800});
  // Far enough from the backdrop and barrel colours counted at the end that panel pixels match
  // neither.
  panel->AddComponent<engine::ui::Image>()->color = {0.18f, 0.23f, 0.33f, 1};
  GameObject* coins = Place("templates/widgets/CoinLabel.json", panel, {0, 340});
  GameObject* keys = Place("templates/widgets/KeyLabel.json", panel, {0, 270});
  Place("templates/widgets/FillBar.json", panel, {0, -300})->GetComponent<Kelvora::UI::FillBar>()->SetValue(0.7f);
  GameObject* award = Place("templates/widgets/AwardPanel.json", panel, {0, -360});
  award->GetComponent<Kelvora::UI::GameAwardPanel>()->Setup(25, nullptr);

  // Slot 0 has a video, slot 1 has none.
  Kelvora::Bridge::AdsData network;
  network.key = "net";
  network.rewardedVideoAds.weight = 1;
  network.rewardedVideoAds.adsIds = {"video-1"};
  auto* ads = Kelvora::Manager::KelvoManager::adsManager();
  ASSERT_NE(ads, nullptr);
  ads->adsConfig.adsDatas = {network};
  // Argument 1 is the slot index, so only slot 0 reports a ready video.
  engine::testing::Activity(world).Handle(
      "isRewardedVideoAdReady", [](const engine::ActivityArgs& args) { return args.at(1).AsInt() == 0; });
  GameObject* videoRow = GameObject::Create("VideoRow", panel->transform(), true);
  // Kept inactive while the buttons are placed, so that the second one has its index of 1 before
  // it first becomes active.
  videoRow->SetActive(false);
  videoRow->rectTransform()->anchoredPosition = {0, -215};
  GameObject* video = Place("templates/widgets/VideoButton.json", videoRow, {-114, 0});
  GameObject* noVideo = Place("templates/widgets/VideoButtonWithReplacement.json", videoRow, {114, 0});
  for (GameObject* go : {video, noVideo}) go->rectTransform()->SetSizeDelta({212, 80});
  // The row is still inactive, so the search has to be told to include inactive objects.
  noVideo->GetComponentInChildren<Kelvora::UI::RewardVideoButton>(true)->index = 1;
  videoRow->SetActive(true);

  GameObject* preview = GameObject::Create("Preview", panel->transform(), true);
  preview->SetActive(false);
  // Offsets count upwards from the screen's centre, while pixel rows count downwards: the centre
  // row is 480 - 20 = 460, and a height of 300 gives rows 310 to 610.
  preview->rectTransform()->anchoredPosition = {0, 20};
  preview->rectTransform()->SetSizeDelta({400, 300});
  preview->AddComponent<engine::ui::RawImage>();
  preview->AddComponent<Kelvora::Utils::RenderTextureConsumer>()->SetCamera(camera);
  preview->SetActive(true);

  // The award text is written in the first frame, and the preview's texture appears 0.01 s after
  // enabling; both must have happened before the draw.
  world.RunFrames(2);
  screen.Draw();
  const engine::Texture shot = screen.Capture();
  // Writes a picture only when the variable names a directory; the checks below don't depend on
  // it.
  if (const char* dir = std::getenv("KELVORA_SHOT_DIR")) screen.Screenshot(std::filesystem::path(dir) / "widgets.png");

  EXPECT_EQ(coins->GetComponentInChildren<engine::ui::Text>()->text, "120");
  EXPECT_EQ(keys->GetComponentInChildren<engine::ui::Text>()->text, "0");
  EXPECT_EQ(award->GetComponentInChildren<engine::ui::Text>()->text, "+25");
  EXPECT_TRUE(video->activeSelf());
  EXPECT_FALSE(noVideo->transform()->Find("VideoButton")->gameObject()->activeSelf());
  EXPECT_TRUE(noVideo->transform()->Find("NoVideo")->gameObject()->activeSelf());
  // The preview (SDL y 310..610 around x 270) shows the camera's backdrop and the blue barrel;
  // the game camera leaves the stage out, so nothing of it shows outside the preview.
  EXPECT_GT(Count(shot, 70, 310, 470, 610, {0x1E / 255.f, 0x24 / 255.f, 0x33 / 255.f, 1}), 1000);
  // The wide tolerance accepts lighter and darker shades of the barrel. The backdrop still fails
  // it, since its blue channel is 0x33 against 0xD6, a difference of about 0.64.
  const int blue = Count(shot, 70, 310, 470, 610, {0x2F / 255.f, 0x6F / 255.f, 0xD6 / 255.f, 1}, 0.25f);
  EXPECT_GT(blue, 200);
  // Rows 0 to 299 end above the preview's first row, 310, so barrel blue here would mean that the
  // stage leaked into the main picture.
  EXPECT_EQ(Count(shot, 0, 0, 540, 300, {0x2F / 255.f, 0x6F / 255.f, 0xD6 / 255.f, 1}, 0.1f), 0);
}

}  // namespace
