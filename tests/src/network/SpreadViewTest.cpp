/*
 * Checks the widgets that show the promoted app: the full-screen view, the button that opens it,
 * the panel with its own cover, and the bouncing icon. They act through the manager booted by the
 * base fixture, which the tests ask for its viewing flag. The analytics events and opened links
 * recorded by the platform show what each tap did. Animation is checked by running a fixed number
 * of frames, 60 to the second.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "network/SpreadButton.h"
#include "network/SpreadController.h"
#include "SpreadFixture.h"
#include "network/SpreadIconButton.h"
#include "network/SpreadViewController.h"

namespace spread_test {
namespace {

using Kelvora::Spread::SpreadButton;
using Kelvora::Spread::SpreadController;
using Kelvora::Spread::SpreadIconButton;
using Kelvora::Spread::SpreadViewController;

// The view as content describes it: a cover, a faded group holding the call to action.
std::shared_ptr<engine::Template> ViewTemplate() {
  // Each "ref" names the "id" of a child, which is how the controller's fields find their objects.
  // A changed id needs its ref changed as well.
  return engine::Template::Parse(engine::Json::parse(R"({
    "name": "SpreadView",
    "components": [{"type": "Kelvora.Spread.SpreadViewController", "fields": {
      "interfaceCanvasGroup": {"ref": "ui"}, "spreadCover": {"ref": "cover"}, "spreadButton": {"ref": "cta"}}}],
    "children": [
      {"name": "Cover", "id": "cover", "components": [{"type": "engine.UI.Image"}]},
      {"name": "Interface", "id": "ui", "components": [{"type": "engine.UI.CanvasGroup"}], "children": [
        {"name": "Go", "id": "cta", "components": [{"type": "engine.UI.Button"}]}]}
    ]})"),
                                 "test-spread-view");
}

// Adds the view's template to the settings, without which the base fixture has none to open.
class SpreadViewTest : public SpreadTest {
 protected:
  void SetUp() override {
    // Comes first because it creates `settings`; the template then has to be set before Boot().
    SpreadTest::SetUp();
    settings->spreadViewScreenPrefab = ViewTemplate();
  }
  std::vector<SpreadViewController*> Views() {
    return GameObject::FindObjectsOfType<SpreadViewController>();
  }
};

// The manager's viewing flag guards against a second view; closing clears it, and the next tap
// opens a new one.
TEST_F(SpreadViewTest, OneViewAtATimeUntilItCloses) {
  Boot();
  // The tap target is a child: the promotion button looks for a button below itself.
  auto* go = GameObject::Create("Promote");
  go->AddComponent<SpreadButton>();
  auto* button = GameObject::Create("Tap", go->transform())->AddComponent<engine::ui::Button>();
  world.RunFrames(1);  // the button's first-active step hooks the tap

  button->Click();
  // The second click meets a view already open, so it adds neither a view nor a "view" event.
  button->Click();
  ASSERT_EQ(Views().size(), 1u);
  EXPECT_EQ(SpreadEvents(), std::vector<std::string>{"view"});
  SpreadViewController* view = Views()[0];
  EXPECT_EQ(view->transform()->parent(), KelvoManager::instance()->UICanvas->transform());
  EXPECT_EQ(view->spreadCover->sprite->name, "White");  // the English cover

  view->Close();
  EXPECT_FALSE(spread()->isSpreadViewing);
  // Close() clears the flag at once, but the object goes only with the next frame.
  world.RunFrames(1);
  EXPECT_TRUE(Views().empty());
  button->Click();
  EXPECT_EQ(Views().size(), 1u);
  EXPECT_EQ(SpreadEvents(), (std::vector<std::string>{"view", "view"}));
}

// Followed at three moments: at opening, after 0.5 s and after 2.1 s.
TEST_F(SpreadViewTest, OpeningGrowsTheCoverThenFadesTheButtonsIn) {
  Boot();
  spread()->DoView();
  SpreadViewController* view = Views().at(0);
  EXPECT_FLOAT_EQ(view->spreadCover->transform()->localScale.x, 0.5f);
  EXPECT_FALSE(view->interfaceCanvasGroup->interactable);
  // The button is blocked through its group, which is why a tap during the opening does nothing.
  EXPECT_FALSE(view->spreadButton->GetComponent<engine::ui::Button>()->IsInteractable());
  world.RunFrames(30);  // 0.5 s: the cover has grown, the fade has begun
  EXPECT_FLOAT_EQ(view->spreadCover->transform()->localScale.x, 1.0f);
  EXPECT_GT(view->interfaceCanvasGroup->alpha, 0.0f);
  // The upper bound shows that the fade starts after the growth and not along with it.
  EXPECT_LT(view->interfaceCanvasGroup->alpha, 0.2f);
  EXPECT_FALSE(view->interfaceCanvasGroup->interactable);
  // 30 + 96 = 126 frames, or 2.1 s.
  world.RunFrames(96);  // past 1.85 s: faded in, the call to action pulses
  EXPECT_FLOAT_EQ(view->interfaceCanvasGroup->alpha, 1.0f);
  EXPECT_TRUE(view->interfaceCanvasGroup->interactable);
  // The pulse moves between 0.9 and 1, so a range is checked, not one value.
  const float scale = view->spreadButton->transform()->localScale.x;
  EXPECT_GE(scale, 0.9f);
  EXPECT_LT(scale, 1.0f);
}

TEST_F(SpreadViewTest, ViewTapSendsOneSpreadEventPanelTapTwo) {
  Boot();
  spread()->DoView();
  Views().at(0)->DoSpread();
  EXPECT_FALSE(spread()->isSpreadViewing);
  EXPECT_EQ(SpreadEvents(), (std::vector<std::string>{"view", "spread"}));

  // Empties the recorded calls, so the last event list starts with the panel. The opened links are
  // not emptied by it.
  engine::testing::Activity(world).ClearCalls();
  auto* panel = GameObject::Create("Panel");
  auto* icon = GameObject::Create("Icon", panel->transform(), true);
  auto* cover = GameObject::Create("Cover", panel->transform());
  auto* controller = panel->AddComponent<SpreadController>();
  controller->spreadIconRoot = icon->rectTransform();
  controller->spreadIcon = icon->AddComponent<engine::ui::Image>();
  controller->coverRoot = cover;
  controller->spreadCover = cover->AddComponent<engine::ui::Image>();
  // The component was added to an active panel before its fields were set; switching off and on
  // runs its enabling step again with them in place.
  panel->SetActive(false);
  panel->SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(controller->spreadIcon->sprite->name, "Knob");
  EXPECT_FALSE(cover->activeSelf());

  controller->DoView();
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_EQ(controller->spreadCover->sprite->name, "White");
  EXPECT_FALSE(spread()->isSpreadViewing);  // the panel's cover is not the view
  controller->DoSpread();
  EXPECT_FALSE(cover->activeSelf());
  // The "view" is from the panel's DoView(), the two "spread" events from its single DoSpread().
  EXPECT_EQ(SpreadEvents(), (std::vector<std::string>{"view", "spread", "spread"}));
  // One link from the view and one from the panel: the doubled event does not open the link twice.
  EXPECT_EQ(engine::Device::openedUrls().size(), 2u);
}

// Step 1 makes the tap ask for the next app, whose built-in icon needs no download, so one request
// is the whole exchange.
TEST_F(SpreadViewTest, IconFollowsTheNewAppAndBounces) {
  settings->spreadConfig = BuiltinApp(1);
  SpreadConfig next = BuiltinApp();
  next.iconUrl = "UISprite";
  ServeNextApp(engine::ToJson(next));
  Boot();
  auto* go = GameObject::Create("IconButton", nullptr, true);
  // Kept inactive until the fields are set, so that its first activation already finds them.
  go->SetActive(false);
  auto* button = go->AddComponent<SpreadIconButton>();
  button->spreadIconRoot = go->rectTransform();
  button->spreadIcon = go->AddComponent<engine::ui::Image>();
  go->SetActive(true);
  // Set on activation, before any frame has run.
  EXPECT_EQ(button->spreadIcon->sprite->name, "Knob");
  world.RunFrames(15);  // 0.25 s up the first half of the bounce
  const float y = button->spreadIconRoot->anchoredPosition.y;
  EXPECT_GT(y, 10.0f);
  EXPECT_LT(y, 50.0f);

  spread()->DoSpread();
  ASSERT_TRUE(WaitForRequests(1));
  EXPECT_EQ(button->spreadIcon->sprite->name, "UISprite");
  go->SetActive(false);  // no longer listening
  // With the icon inactive, raising the event must simply return.
  SpreadManager::SpreadAppUpdated.Invoke();
}

TEST_F(SpreadViewTest, WithoutTheManagerTapsOnlyPlayTheSound) {
  // Without the switch no manager is created, so spread() is null for the widgets.
  settings->switchers.clear();
  Boot();
  auto* go = GameObject::Create("IconButton", nullptr, true);
  go->SetActive(false);
  auto* button = go->AddComponent<SpreadIconButton>();
  button->spreadIcon = go->AddComponent<engine::ui::Image>();
  // Compared by pointer below: the picture set in the editor must stay the very same object.
  auto editorPicture = std::make_shared<engine::Sprite>();
  button->spreadIcon->sprite = editorPicture;
  go->SetActive(true);
  button->View();
  EXPECT_EQ(button->spreadIcon->sprite, editorPicture);
  EXPECT_TRUE(Views().empty());
  EXPECT_TRUE(SpreadEvents().empty());

  // A promotion button with no button anywhere below it hooks nothing and does not fail.
  GameObject::Create("Bare")->AddComponent<SpreadButton>();
  // Runs the first-active step, in which the search for a button finds none.
  world.RunFrames(1);
}

}  // namespace
}  // namespace spread_test
