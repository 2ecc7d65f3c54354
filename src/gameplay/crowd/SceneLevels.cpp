// The scene-per-level progression: its own preference keys, no framework save.
#include <string>

#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/Runtime.h"
#include "gameplay/crowd/LowerUi.h"
#include "gameplay/crowd/UI.h"
#include "gameplay/crowd/levelloder.h"
#include "gameplay/crowd/levelnum.h"
#include "gameplay/crowd/takeScreenShot.h"

using engine::Prefs;

KV_DESCRIBE(levelloder, "levelloder", engine::Component) {}

KV_DESCRIBE(levelnum, "levelnum", engine::Component) { type.Field("levelnum1", &levelnum::levelnum1); }

KV_DESCRIBE(UI, "UI", engine::Component) {
  type.Field("gamepanel", &UI::gamepanel);
  type.Field("num", &UI::num);
  type.Field("over", &UI::over);
  type.Op("nextlevel", &UI::nextlevel);
  type.Op("restartlevel", &UI::restartlevel);
}

KV_DESCRIBE(ui, "ui", engine::Component) {
  type.Field("num", &ui::num);
  type.Op("nextlevel", &ui::nextlevel);
  type.Op("restartlevel", &ui::restartlevel);
}

KV_DESCRIBE(takeScreenShot, "takeScreenShot", engine::Component) {
  type.Field("width", &takeScreenShot::width);
  type.Field("height", &takeScreenShot::height);
  type.Op("screenshot", &takeScreenShot::screenshot);
}

namespace {

engine::SceneManager& Scenes() { return engine::Runtime::Current()->scenes(); }

// Takes the number of scenes in the build. With 5 scenes (indices 0 to 4), finishing scene 2 with
// 2 stored saves and opens 3. Once 4 is stored it exceeds 5 - 2, so the count becomes 5 and a
// drawn scene opens instead.
void NextLevel(int scenes) {
  const int stored = Prefs::GetInt("level", 0);
  if (stored > scenes - 2) {
    // Every level scene has been reached: go on counting and replay a random one.
    Prefs::SetInt("level", Prefs::GetInt("level", 0) + 1);
    // The lower bound of 1 keeps scene 0 out of the draw.
    const int r = engine::Random::Range(1, scenes - 1);
    // Saved so that levelloder can reopen the same drawn scene later, since the level count no
    // longer matches a scene index.
    Prefs::SetInt("THISLEVEL", r);
    Scenes().LoadScene(r);
    return;
  }
  // The next index comes from the scene now open, not from the stored number.
  const int b = Scenes().activeSceneIndex();
  Prefs::SetInt("level", b + 1);
  Scenes().LoadScene(b + 1);
}

// Leaves the saved level and the drawn scene as they are.
void RestartLevel() { Scenes().LoadScene(Scenes().activeSceneIndex()); }

}  // namespace

void levelloder::OnStart() {
  const int stored = Prefs::GetInt("level", 0);
  const int scenes = Scenes().sceneCountInBuildSettings();
  // The limit is one higher than in NextLevel because the last index is still a real scene: with 5
  // scenes, a stored 4 opens scene 4 and a stored 5 opens the drawn one. With nothing stored, the
  // 0 above leads to the other branch, where the default of 1 opens scene 1.
  if (stored > scenes - 1) Scenes().LoadScene(Prefs::GetInt("THISLEVEL", 0));
  else Scenes().LoadScene(Prefs::GetInt("level", 1));
}

void levelnum::OnStart() {
  levelnum1 = GetComponent<engine::ui::Text>();
  // The default matches the loader's, so a first run shows "Level 1". During replays the number
  // keeps growing past the scene count.
  if (levelnum1) levelnum1->text = "Level " + std::to_string(Prefs::GetInt("level", 1));
}

void UI::OnCreate() {
  if (!instance) instance = this;
}
// Must run before nextlevel: with num still 0, even a stored level of 0 is above -2 and takes the
// replay branch.
void UI::OnStart() { num = Scenes().sceneCountInBuildSettings(); }
void UI::nextlevel() { NextLevel(num); }
void UI::restartlevel() { RestartLevel(); }

void ui::OnCreate() {
  if (!instance) instance = this;
}
void ui::OnStart() { num = Scenes().sceneCountInBuildSettings(); }
void ui::nextlevel() { NextLevel(num); }
void ui::restartlevel() { RestartLevel(); }

void takeScreenShot::OnStart() { SetEnabled(false); }

void takeScreenShot::OnUpdate() {
  if (engine::Input::GetKeyDown("g")) screenshot();
}

void takeScreenShot::screenshot() {
  engine::Device::SetScreenSize(width, height);
  const int n = Prefs::GetInt("number", 0);
  // Uses the size the device reports after the request, not the requested fields.
  const std::string file = "ScreenShot-" + std::to_string(engine::Device::screenWidth()) + "X" +
                           std::to_string(engine::Device::screenHeight()) + "-" + std::to_string(n) + ".png";
  engine::Device::CaptureScreenshot((engine::Paths::persistentDataPath() / file).string());
  Prefs::SetInt("number", n + 1);
}
