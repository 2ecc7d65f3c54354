#pragma once
// Shared set-up for the crowd game's tests: the shipped templates, pointer input fed frame by
// frame, and counters of the level events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/testing/World.h"
#include "engine/ui/PointerRoute.h"
#include "gameplay/crowd/Caslte.h"

class CrowdTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    using Kelvora::Manager::GameEvent;
    GameEvent::LevelComplete.Add([this] { ++completes; });
    GameEvent::LevelFail.Add([this](std::string reason) { fails.push_back(reason); });
  }

  static std::shared_ptr<engine::Template> Load(const std::string& path) {
    auto t = engine::Assets::LoadTemplate(path);
    EXPECT_TRUE(t) << path;
    return t;
  }
  static engine::GameObject* Spawn(const std::string& path, glm::vec3 at) { return Load(path)->Instantiate(at); }
  /// A castle far up the lanes that sends no defenders unless asked.
  static Caslte* QuietCastle(float z, int power = 1000, float x = 0.f, const char* name = "Caslte") {
    engine::GameObject* go = Spawn("templates/crowd/Castle.json", {x, 0.f, z});
    go->SetName(name);
    auto* c = go->GetComponent<Caslte>();
    c->casltepower = power;
    c->spawnwait = 1e6f;
    return c;
  }
  template <class T>
  static int Count() {
    return static_cast<int>(engine::GameObject::FindObjectsOfType<T>().size());
  }

  // Pointer fed between frames through the route the front end uses.
  float pointerX = 200.f;
  void Press() { engine::ui::PointerRoute::Down({pointerX, 300.f}); }
  void Release() { engine::ui::PointerRoute::Up({pointerX, 300.f}); }
  void MoveBy(float pixels) {
    pointerX += pixels;
    engine::ui::PointerRoute::Move({pointerX, 300.f});
  }

  engine::testing::World world;
  int completes = 0;
  std::vector<std::string> fails;
};
