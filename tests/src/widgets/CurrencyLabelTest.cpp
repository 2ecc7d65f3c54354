/*
 * Drives a currency label through balance changes and reads back its text, icon and scale.
 * MakeLabel fills in the label before activating it, and activation writes the current balance at
 * once. A later update starts a scale pulse instead and appears at the pulse's midpoint, so the
 * tests step frames between update and check. A frame lasts 1/60 s here, which puts the 0.05 s
 * midpoint at the third frame.
 */
#include "widgets/CurrencyLabel.h"

#include <string>

#include "engine/base/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "src/widgets/WidgetFixture.h"

namespace {

using engine::GameObject;
using Kelvora::Currency::UI::CurrencyLabel;
using Kelvora::Manager::GameEvent;

class CurrencyLabelTest : public WidgetTest {
 protected:
  // An icon and a count below the label, as the template has them.
  CurrencyLabel* MakeLabel(int index, const std::string& format = "{0:F0}") {
    auto* label = Make<CurrencyLabel>("Label");
    label->currencyIndex = index;
    label->currencyFormat = format;
    auto* go = label->gameObject();
    icon = GameObject::Create("Icon", go->transform(), true)->AddComponent<engine::ui::Image>();
    text = GameObject::Create("Count", go->transform(), true)->AddComponent<engine::ui::Text>();
    // The dash stands for text the label has not written yet; the failure tests below look for it
    // to show that nothing replaced it.
    text->text = "-";
    go->SetActive(true);
    return label;
  }
  float scale() const { return text->transform()->localScale.x; }

  engine::ui::Image* icon = nullptr;
  engine::ui::Text* text = nullptr;
};

TEST_F(CurrencyLabelTest, ShowsTheBalanceAndIconWhenEnabled) {
  manager()->UpdateCurrency(7, 1);
  MakeLabel(1, "x{0}");
  EXPECT_EQ(text->text, "x7");
  EXPECT_EQ(icon->sprite, settings->currencies[1].icon);
}

TEST_F(CurrencyLabelTest, AnUpdateDuringThePulseIsOverwrittenAtTheMidpoint) {
  manager()->UpdateCurrency(10, 0);
  MakeLabel(0);
  ASSERT_EQ(text->text, "10");
  engine::Time::timeScale = 0;  // a paused game still animates
  manager()->UpdateCurrency(10, 0);  // 20: starts the pulse, shown at its midpoint
  EXPECT_EQ(text->text, "10");
  manager()->UpdateCurrency(10, 0);  // 30 while pulsing: shown at once, no second pulse
  EXPECT_EQ(text->text, "30");
  world.RunFrames(2);  // 0.033 s: still shrinking
  EXPECT_EQ(text->text, "30");
  EXPECT_LT(scale(), 1.f);
  EXPECT_GT(scale(), 0.5f);
  world.RunFrames(1);  // 0.05 s: the midpoint writes the amount that started the pulse
  EXPECT_EQ(text->text, "20");
  EXPECT_FLOAT_EQ(scale(), 0.5f);
  // Seven frames, about 0.117 s, take the pulse past its end. The text stays at 20 although the
  // balance is 30.
  world.RunFrames(4);
  EXPECT_EQ(text->text, "20");
  EXPECT_FLOAT_EQ(scale(), 1.f);
  // Idle again: the next update pulses anew.
  manager()->UpdateCurrency(5, 0);
  EXPECT_EQ(text->text, "20");
  world.RunFrames(3);
  EXPECT_EQ(text->text, "35");
}

TEST_F(CurrencyLabelTest, AnotherCurrencyChangesNothing) {
  MakeLabel(0);
  manager()->UpdateCurrency(9, 1);
  world.RunFrames(5);
  EXPECT_EQ(text->text, "0");
  EXPECT_FLOAT_EQ(scale(), 1.f);
}

// Floats of this size are 2 apart, so 16777217 lies halfway between two of them and becomes
// 16777216, the even one.
TEST_F(CurrencyLabelTest, CountsGoThroughAThirtyTwoBitFloat) {
  struct Case {
    const char* format;
    int amount;
    const char* shown;
  } cases[] = {
      {"{0:F0}", (1 << 24) + 1, "16777216"},
      {"{0}", (1 << 24) + 1, "16777216"},
      {"{0:F0}", (1 << 24) + 3, "16777220"},  // halfway between two floats: to the even one
      {"{0}", 1234, "1234"},
      {"Coins: {0:F0}!", 42, "Coins: 42!"},
      {"{0:F2}", 3, "3.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto* label = MakeLabel(0, c.format);
    // Raised directly, so the amount reaches the label from the event and the manager's balance
    // stays as it was.
    GameEvent::CurrencyUpdated.Invoke(c.amount, 0);
    world.RunFrames(10);
    EXPECT_EQ(text->text, c.shown);
    // Destruction takes effect at the end of a frame; without the next line the old label would
    // still hear the next case's event.
    engine::Destroy(label->gameObject());
    world.RunFrames(1);
  }
}

TEST_F(CurrencyLabelTest, AMalformedFormatIsLoggedAndLeavesTheText) {
  MakeLabel(0, "{0");
  EXPECT_EQ(text->text, "-");
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "currencyFormat"), 1);
}

TEST_F(CurrencyLabelTest, AnIndexOutOfRangeDeactivatesTheLabel) {
  // Indexes 0 and 1 exist, so 2 is the first one past the end.
  for (int index : {2, -1}) {
    SCOPED_TRACE(index);
    auto* label = MakeLabel(index);
    label->Setup();
    EXPECT_EQ(text->text, "-");
    EXPECT_EQ(icon->sprite, nullptr);
    world.RunFrames(1);
    EXPECT_FALSE(label->gameObject()->activeSelf());
  }
}

TEST_F(CurrencyLabelTest, ADisabledLabelCatchesUpWhenEnabledAgain) {
  auto* label = MakeLabel(0);
  label->gameObject()->SetActive(false);
  manager()->UpdateCurrency(12, 0);
  EXPECT_EQ(text->text, "0");
  // Enabling reads the balance afresh and skips the pulse, so no frame has to run.
  label->gameObject()->SetActive(true);
  EXPECT_EQ(text->text, "12");
}

}  // namespace
