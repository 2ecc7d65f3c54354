// A headless session with the content watcher on: edits to the content folder reach the running
// game; broken edits leave it running as it was and report the problems until mended.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScratchFolder.h"
#include "app/Session.h"
#include "app/watch/LiveReload.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "gameplay/crowd/walls.h"
#include "persistence/GameSaveManager.h"

namespace fs = std::filesystem;
using kelvora::app::watch::LiveReload;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Written beside the file and moved over it, as editors save.
void Write(const fs::path& p, const std::string& text) {
  const fs::path tmp = p.parent_path() / ("." + p.filename().string() + ".new");
  std::ofstream(tmp) << text;
  fs::rename(tmp, p);
}

std::vector<int> GateNumbers() {
  std::vector<int> out;
  for (auto* w : engine::GameObject::FindObjectsOfType<walls>()) out.push_back(w->Number);
  return out;
}

bool Has(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

class WatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    content = scratch.path() / "content";
    fs::copy(fs::path(KELVORA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    fs::remove_all(content / "samples");  // a content root of its own
    level = content / "templates/levels/Level1-2.json";
    original = Read(level);
    kelvora::app::SessionOptions options;
    options.common.content = content.string();
    options.common.dataDir = (scratch.path() / "data").string();
    fs::create_directories(options.common.dataDir);
    options.level = {{1, 2}};
    session = std::make_unique<kelvora::app::Session>(options);
    ASSERT_TRUE(session->started());
    for (int i = 0; i < 10; ++i) session->Step();
    ASSERT_EQ(session->runtime().scenes().activeSceneName(), "Game");
  }
  void TearDown() override {
    reload.reset();
    if (session) session->Shutdown();
  }

  // Steps frames until the watcher acts on a change, waiting on the file events in between;
  // a bounded wait, so that a watcher that never fires fails instead of hanging.
  LiveReload::Outcome NextOutcome() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      reload->WaitForChange(20);
      if (auto o = reload->Poll(); o != LiveReload::Outcome::None) {
        session->Step();  // the reload takes effect at the end of the frame
        session->Step();
        return o;
      }
      session->Step();
    }
    return LiveReload::Outcome::None;
  }

  kelvora::app::ScratchFolder scratch{"kelvora-watch-test"};
  fs::path content, level;
  std::string original;
  std::unique_ptr<kelvora::app::Session> session;
  std::unique_ptr<LiveReload> reload;
};

TEST_F(WatchTest, ChangedGateTakesEffectAndBrokenFileKeepsTheOldScene) {
  using Kelvora::Manager::KelvoManager;
  reload = std::make_unique<LiveReload>(session->runtime(), content);
  ASSERT_TRUE(reload->ok()) << reload->error();
  ASSERT_TRUE(Has(GateNumbers(), 3));
  ASSERT_FALSE(Has(GateNumbers(), 17));
  auto* manager = KelvoManager::instance();
  auto saves = engine::GameObject::FindObjectsOfType<Kelvora::GameSave::GameSaveManager>();
  ASSERT_EQ(saves.size(), 1u);

  std::string changed = original;
  changed.replace(changed.find("\"Number\": 3"), 11, "\"Number\": 17");
  Write(level, changed);
  ASSERT_EQ(NextOutcome(), LiveReload::Outcome::Reloaded);
  EXPECT_TRUE(Has(GateNumbers(), 17));
  EXPECT_EQ(session->runtime().scenes().activeSceneName(), "Game");
  // Same manager, same save, same place.
  EXPECT_EQ(KelvoManager::instance(), manager);
  EXPECT_EQ(engine::GameObject::FindObjectsOfType<Kelvora::GameSave::GameSaveManager>(), saves);
  EXPECT_EQ(manager->category(), 0);
  EXPECT_EQ(manager->level(), 1);
  const int sceneId = session->runtime().scenes().activeSceneId();

  // Not JSON any more, then an unknown component type: both keep the running scene.
  for (const std::string& broken : {changed.substr(0, changed.size() / 2),
                                    [&] {
                                      std::string s = changed;
                                      s.replace(s.find("\"walls\""), 7, "\"wallz\"");
                                      return s;
                                    }()}) {
    Write(level, broken);
    ASSERT_EQ(NextOutcome(), LiveReload::Outcome::Broken);
    ASSERT_FALSE(reload->problems().empty());
    EXPECT_NE(reload->problems().front().find("Level1-2.json"), std::string::npos) << reload->problems().front();
    EXPECT_EQ(session->runtime().scenes().activeSceneId(), sceneId);
    EXPECT_TRUE(Has(GateNumbers(), 17));
  }

  // Mended: the problems go and the file's numbers are back.
  Write(level, original);
  ASSERT_EQ(NextOutcome(), LiveReload::Outcome::Reloaded);
  EXPECT_TRUE(reload->problems().empty());
  EXPECT_FALSE(Has(GateNumbers(), 17));
  EXPECT_TRUE(Has(GateNumbers(), 3));
  EXPECT_EQ(manager->level(), 1);
  EXPECT_EQ(reload->reloads(), 2);
}

TEST_F(WatchTest, EditorSwapFilesAreNotChanges) {
  reload = std::make_unique<LiveReload>(session->runtime(), content);
  ASSERT_TRUE(reload->ok());
  std::ofstream(content / "templates/levels/.Level1-2.json.swp") << "x";
  std::ofstream(content / "templates/levels/Level1-2.json~") << "x";
  ASSERT_TRUE(reload->WaitForChange(2000));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reload->Poll(), LiveReload::Outcome::None);
    session->Step();
  }
  // A folder made after the watch began is watched too.
  fs::create_directories(content / "templates/extra");
  ASSERT_EQ(NextOutcome(), LiveReload::Outcome::Reloaded);
  Write(content / "templates/extra/Note.json", R"({"name": "Note"})");
  EXPECT_EQ(NextOutcome(), LiveReload::Outcome::Reloaded);
}

}  // namespace
