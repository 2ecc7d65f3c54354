// The shipped dialogs and overlays as the player meets them: answers arrive after the close,
// tutorials page, toasts and messages come through the event bus.
#include <gtest/gtest.h>

#include "core/GameEvent.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"
#include "ui/ConfirmCanvasController.h"
#include "ui/MaskController.h"
#include "ui/MessageCanvasController.h"
#include "ui/ToastCanvasController.h"
#include "ui/TutorialController.h"

namespace {

using engine::GameObject;
using Kelvora::Manager::GameEvent;
using namespace Kelvora::UI;

// No scene is loaded here: a test has one bare canvas and whatever it makes below it. Managers are
// therefore absent unless a test brings them, which the mask test relies on.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    engine::Device::SetScreenSize(540, 960);
    canvas = GameObject::Create("UICanvas", nullptr, true);
    canvas->AddComponent<engine::ui::Canvas>();
  }
  // The dialog hangs below the canvas, and the click paths in the tests start at the dialog's own
  // name.
  GameObject* Make(const char* file) {
    return engine::Instantiate(engine::Assets::LoadTemplate(std::string("templates/ui/") + file), canvas->transform());
  }
  engine::testing::World world;
  GameObject* canvas = nullptr;
};

// Confirm answers true, Cancel and Close answer false. For each of them the answer must come
// exactly once, after the content is hidden, and the dialog must then be destroyed.
TEST_F(DialogsTest, TheAnswerComesAfterTheCloseThenTheDialogIsGone) {
  for (const char* button : {"Confirm", "Cancel", "Close"}) {
    SCOPED_TRACE(button);
    GameObject* dialog = Make("ConfirmSpinWheel.json");
    // The Ref turns false once the object is destroyed. The plain pointer cannot tell, so it must
    // not be used after the close.
    engine::Ref<GameObject> alive = dialog;
    std::vector<bool> answers;
    engine::Ref<TweeningCanvas> tc;
    // Starts as true, so the false expected at the end can only come from the callback having run.
    bool contentShownAtAnswer = true;
    // The callback still reads the dialog's children, so the answer has to arrive before the
    // object is destroyed.
    dialog->GetComponent<ConfirmCanvasController>()->Setup([&](bool yes) {
      answers.push_back(yes);
      contentShownAtAnswer = dialog->transform()->Find("Content")->gameObject()->activeSelf();
    });
    world.RunSeconds(0.5f);  // opened
    ASSERT_TRUE(engine::ui::ClickButton(std::string("ConfirmSpinWheel/Content/Animating/") + button));
    world.RunFrames(1);
    // A second press while the dialog is leaving is still accepted by the button. The single entry
    // in answers below shows that it does not lead to a second answer.
    ASSERT_TRUE(engine::ui::ClickButton(std::string("ConfirmSpinWheel/Content/Animating/") + button))
        << "still taking input during the exit animation";
    // About 0.22 s after the first press nothing has been answered; half a second later, at about
    // 0.72 s, the close is over.
    world.RunSeconds(0.2f);
    EXPECT_TRUE(answers.empty()) << "not before the close has ended";
    world.RunSeconds(0.5f);
    EXPECT_EQ(answers, std::vector<bool>{std::string(button) == "Confirm"}) << "answered once";
    EXPECT_FALSE(contentShownAtAnswer);
    EXPECT_FALSE(alive);
  }
}

TEST_F(DialogsTest, ANullCallbackIsSkippedAndADialogWithoutCanvasOnlySounds) {
  GameObject* dialog = Make("ConfirmRate.json");
  engine::Ref<GameObject> alive = dialog;
  dialog->GetComponent<ConfirmCanvasController>()->Setup(nullptr);
  world.RunSeconds(0.5f);
  // Called directly and not through a button. The dialog must close and go away all the same when
  // there is nobody to answer.
  dialog->GetComponent<ConfirmCanvasController>()->Confirm();
  world.RunSeconds(1.f);
  EXPECT_FALSE(alive);

  // This object has the controller but no tweening canvas. The answer is given at the end of a
  // close, and with no close to wait for it is never given.
  GameObject* bare = GameObject::Create("Bare", canvas->transform(), true);
  auto* c = bare->AddComponent<ConfirmCanvasController>();
  bool called = false;
  c->Setup([&](bool) { called = true; });
  world.RunFrames(2);
  c->Confirm();
  c->Cancel();
  world.RunSeconds(1.f);
  EXPECT_FALSE(called);
  EXPECT_TRUE(engine::Ref<GameObject>(bare)) << "no canvas, no close, no destruction";
}

// Notes which objects announce their dismissal. It sits on the canvas, so it receives what a
// screen below sends up to its parents.
struct Receiver : engine::Component {
  KV_COMPONENT(Receiver)
 public:
  std::vector<engine::Object*> dismissed;
  void ScreenDismissed(engine::Object* o) { dismissed.push_back(o); }
};
// Registering the method as an op under this name is what lets the message reach a component the
// sender knows nothing about.
KV_DESCRIBE(Receiver, "test.Receiver", engine::Component) { type.Op("ScreenDismissed", &Receiver::ScreenDismissed); }

TEST_F(DialogsTest, TutorialPages) {
  struct Case {
    int pages;
    std::vector<const char*> presses;
    int expected;
  };
  // The index stays between 0 and the last page. In the third case it runs 0, 1, 2, 2, 1: the
  // first "prev" and the third "next" have no effect. With no pages at all it stays 0.
  const Case cases[] = {
      {0, {"next", "prev", "next"}, 0},
      {1, {"next", "prev", "next"}, 0},
      {3, {"prev", "next", "next", "next", "prev"}, 1},
      {3, {"next", "next"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    GameObject* go = GameObject::Create("Tutorial", canvas->transform(), true);
    // Switched off while it is put together, so the controller first becomes active with its full
    // list of steps.
    go->SetActive(false);
    auto* t = go->AddComponent<TutorialController>();
    std::vector<GameObject*> pages;
    for (int i = 0; i < c.pages; ++i) {
      pages.push_back(GameObject::Create("Page", go->transform()));
      t->steps.push_back(pages.back());
    }
    go->SetActive(true);
    world.RunFrames(1);
    // Wrapped in a string because comparing two char pointers would compare addresses and not the
    // text.
    for (const char* p : c.presses) std::string(p) == "next" ? t->NextStep() : t->PrevStep();
    EXPECT_EQ(t->currentIndex, c.expected);
    // Exactly the current page is active and the others are off.
    for (int i = 0; i < c.pages; ++i) EXPECT_EQ(pages[static_cast<size_t>(i)]->activeSelf(), i == c.expected) << i;
    engine::Destroy(go);
    world.RunFrames(1);
  }
}

// Two separate signals: the parents hear of the dismissal during the press itself, the callback
// only once the close has ended.
TEST_F(DialogsTest, FinishingTheTutorialTellsTheParentsAtOnceAndAnswersAfterTheClose) {
  auto* receiver = canvas->AddComponent<Receiver>();
  GameObject* go = Make("Tutorial.json");
  auto* t = go->GetComponent<TutorialController>();
  std::vector<bool> answers;
  t->Setup([&](bool yes) { answers.push_back(yes); });
  world.RunSeconds(0.5f);
  EXPECT_TRUE(engine::ui::ClickButton("Tutorial/Content/Animating/Page1/Next"));
  EXPECT_TRUE(engine::ui::ClickButton("Tutorial/Content/Animating/Page2/Next"));
  EXPECT_EQ(t->currentIndex, 2);
  ASSERT_TRUE(engine::ui::ClickButton("Tutorial/Content/Animating/Page3/Done"));
  // No frame has run since the press, so the message was sent within it. What is passed along is
  // the tutorial controller itself.
  EXPECT_EQ(receiver->dismissed, std::vector<engine::Object*>{t}) << "before the close ends";
  EXPECT_TRUE(answers.empty());
  world.RunSeconds(1.f);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(DialogsTest, AToastWhileOneShowsIsDroppedNotQueued) {
  GameObject* go = Make("Toast.json");
  auto* toast = go->GetComponent<ToastCanvasController>();
  ASSERT_EQ(ToastCanvasController::instance(), toast);
  auto* text = toast->toastText.get();
  ASSERT_NE(text, nullptr);
  // Gives the toast a frame to become active before the first notice is raised.
  world.RunFrames(1);
  GameEvent::ToastPoped.Invoke("first");
  world.RunSeconds(1.f);
  GameEvent::ToastPoped.Invoke("second");
  // The second notice comes one second into the first, which is still showing, so the text does
  // not change.
  EXPECT_EQ(text->text, "first");
  // 0.25 s in, 2 s shown, then the close (0.2 s animation + 0.25 s fade).
  world.RunSeconds(1.25f);
  EXPECT_TRUE(toast->isToasting) << "closing";
  // Now 2.85 s after the first notice, past the 0.25 + 2 + 0.45 = 2.7 s it takes in all.
  world.RunSeconds(0.6f);
  EXPECT_FALSE(toast->isToasting);
  world.RunSeconds(2.f);
  EXPECT_EQ(text->text, "first") << "the dropped notice never comes back";
  // Once the toast is free again, a notice is taken up within the call itself, with no frame
  // needed.
  GameEvent::ToastPoped.Invoke("third");
  EXPECT_EQ(text->text, "third");
  EXPECT_TRUE(toast->isToasting);

  // A second toast object (the next scene's) leaves the first in charge and goes.
  engine::Ref<GameObject> duplicate = Make("Toast.json");
  world.RunFrames(1);
  // The newcomer is gone after a single frame, and instance() still gives the first toast, so
  // notices keep a receiver.
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(ToastCanvasController::instance(), toast);
}

// Unlike the confirm dialogs, the message box only hides its content when it closes. The object
// has to live on, as it is what listens for the next message.
TEST_F(DialogsTest, TheMessageBoxShowsWhatIsRaisedAndItsOkClosesIt) {
  GameObject* go = Make("MessageBox.json");
  auto* box = go->GetComponent<MessageCanvasController>();
  world.RunFrames(1);
  GameEvent::MessagePoped.Invoke("Title", "Body");
  EXPECT_EQ(box->titleText->text, "Title");
  EXPECT_EQ(box->infoText->text, "Body");
  world.RunSeconds(0.5f);
  ASSERT_TRUE(engine::ui::ClickButton("MessageBox/Content/Animating/Ok"));
  world.RunSeconds(1.f);
  EXPECT_FALSE(go->transform()->Find("Content")->gameObject()->activeSelf());
  EXPECT_TRUE(engine::Ref<GameObject>(go)) << "kept for the next message";
}

TEST_F(DialogsTest, AMaskWithANullKeyLeavesItsLabels) {
  GameObject* go = Make("Mask.json");
  auto* mask = go->GetComponent<MaskController>();
  auto* en = mask->enObject->GetComponent<engine::ui::Text>();
  const std::string before = en->text;
  // A null key means the labels are to be left alone, which is different from a key that has no
  // translation.
  mask->ShowMask(std::nullopt);
  EXPECT_EQ(en->text, before);
  mask->ShowMask("MASK_LOADING");
  EXPECT_EQ(en->text, "MASK_LOADING") << "without a localization manager the key shows";
}

}  // namespace
