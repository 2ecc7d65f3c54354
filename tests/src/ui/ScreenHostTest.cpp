// Screens made from the shipped base screen, opened by a host as the central manager does: one
// of a kind at a time, and the kind's flag lowered when the screen's dismissal comes up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "ui/ScreenController.h"
#include "ui/ScreenHost.h"

namespace {

using engine::GameObject;
using Kelvora::UI::ScreenHost;

// Adds nothing to the base screen. The host tells kinds apart by type, so two types are all it
// takes to test one kind against another.
struct Popup : Kelvora::UI::ScreenController {
  KV_COMPONENT(Popup)
};
KV_DESCRIBE(Popup, "test.Popup", Kelvora::UI::ScreenController) {}

struct Notice : Kelvora::UI::ScreenController {
  KV_COMPONENT(Notice)
};
KV_DESCRIBE(Notice, "test.Notice", Kelvora::UI::ScreenController) {}

// Stands in for the central manager: the host and the end of the dismissal message.
struct Manager : engine::Component {
  KV_COMPONENT(Manager)
 public:
  ScreenHost screens;
  bool isPopupShowing = false;
  // Passes the dismissal on to the host, which lowers the flag of that screen's kind. Without this
  // step the kind would stay refused for good.
  void ScreenDismissed(engine::Object* screen) { screens.Dismissed(screen); }
};
KV_DESCRIBE(Manager, "test.Manager", engine::Component) { type.Op("ScreenDismissed", &Manager::ScreenDismissed); }

class ScreenHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(world.contentDir() / "templates/ui");
    // The templates written below build on this base screen by its path, so it must lie in the
    // same content folder.
    fs::copy_file(KELVORA_SOURCE_DIR "/content/templates/ui/Screen.json", world.contentDir() / "templates/ui/Screen.json");
    // The component type in each file must match the name given in KV_DESCRIBE, test.Popup or
    // test.Notice. The Body child is placed into the base screen's animated group.
    for (const char* kind : {"Popup", "Notice"})
      std::ofstream(world.contentDir() / "templates/ui" / (std::string(kind) + ".json")) << R"({
        "name": ")" << kind << R"(", "template": "templates/ui/Screen.json",
        "components": [{"type": "test.)" << kind << R"("}],
        "children": [{"name": "Body", "under": "Content/Animating", "transform": {"type": "rect"}}]})";
    GameObject* go = GameObject::Create("Manager");
    manager = go->AddComponent<Manager>();
    // The canvas lies below the manager, so a dismissal sent upwards from a screen passes the
    // manager.
    GameObject* canvas = GameObject::Create("UICanvas", go->transform(), true);
    canvas->AddComponent<engine::ui::Canvas>();
    manager->screens.SetCanvas(canvas->transform());
    // Ties the popups to the flag, which the host raises and lowers from then on. Notice is left
    // untracked on purpose of the test below, so it has no flag and no limit.
    manager->screens.Track<Popup>(manager->isPopupShowing);
  }
  static std::shared_ptr<engine::Template> Load(const char* kind) {
    return engine::Assets::LoadTemplate(std::string("templates/ui/") + kind + ".json");
  }
  // Counts the popups that exist, so a refused opening can be seen to have made none.
  static size_t Count() { return GameObject::FindObjectsOfType<Popup>().size(); }

  engine::testing::World world;
  Manager* manager = nullptr;
};

TEST_F(ScreenHostTest, OneOfAKindUntilItsDismissalComesUp) {
  ScreenHost& host = manager->screens;
  auto first = host.Open<Popup>(Load("Popup"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(first.controller);
  EXPECT_EQ(first.screen->transform()->parent(), host.canvas());
  EXPECT_TRUE(first.screen->transform()->Find("Content/Animating/Body")) << "the screen's own part sits in the animated group";
  EXPECT_TRUE(manager->isPopupShowing);
  EXPECT_TRUE(host.IsShowing<Popup>());
  EXPECT_FALSE(host.Open<Popup>(Load("Popup"))) << "a second one while the first is up";
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(host.Open<Notice>(Load("Notice"))) << "another kind, untracked, is never refused";

  world.RunSeconds(0.5f);  // opened
  // The notice was opened last and lies on top, so it has to be closed before the popup can be
  // pressed.
  EXPECT_FALSE(engine::ui::ClickButton("Popup/Content/Animating/Close")) << "the notice covers the popup";
  ASSERT_TRUE(engine::ui::ClickButton("Notice/Content/Animating/Close"));
  world.RunSeconds(1.f);
  // A dismissal lowers only the flag of its own kind.
  EXPECT_TRUE(manager->isPopupShowing) << "another kind's dismissal";
  ASSERT_TRUE(engine::ui::ClickButton("Popup/Content/Animating/Close"));
  world.RunFrames(1);
  EXPECT_TRUE(manager->isPopupShowing) << "up until its close has ended";
  world.RunSeconds(1.f);
  EXPECT_FALSE(manager->isPopupShowing);
  EXPECT_EQ(Count(), 0u);

  // With the flag down again the same kind can be opened once more.
  EXPECT_TRUE(host.Open<Popup>(Load("Popup")));
  EXPECT_EQ(Count(), 1u);
}

TEST_F(ScreenHostTest, AMissingTemplateKeepsItsKindRefused) {
  ScreenHost& host = manager->screens;
  EXPECT_FALSE(host.Open<Popup>(nullptr));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "ScreenHost"), 1);
  // The flag goes up even though no screen was made. With no screen there is no dismissal to lower
  // it, so the valid template below is refused as well.
  EXPECT_TRUE(manager->isPopupShowing);
  EXPECT_FALSE(host.Open<Popup>(Load("Popup")));
  EXPECT_EQ(Count(), 0u);
  // A null screen matches no kind, and the host reports that nothing was dismissed.
  EXPECT_FALSE(host.Dismissed(nullptr));
}

}  // namespace
