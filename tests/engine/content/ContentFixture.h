/*
 * Supplies components that keep a record of what content loading did to them, and the fixture that
 * drives the loading. Target logs its calls as text, and Holder stores what its fields held at the
 * moment its hooks ran. A test writes JSON with Write, then loads and instantiates inside
 * Problems, which returns what was reported meanwhile.
 */
#pragma once
// Components and a fixture shared by the content tests: a World whose content folder the test
// fills with files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

namespace content_test {

enum class Mode { Idle, Run, Jump };
// The position in the list is the enumerator's value, so "Jump" at index 2 is Mode::Jump. A new
// mode needs its name at the same position, before the closing null.
inline constexpr const char* kModeNames[] = {"Idle", "Run", "Jump", nullptr};
}  // namespace content_test

// A specialization of an engine template cannot be declared inside content_test, so that namespace
// is closed and reopened around it.
template <>
struct engine::EnumNames<content_test::Mode> {
  static constexpr const char* const* names = content_test::kModeNames;
};

namespace content_test {

struct Stats {
  KV_RECORD(Stats)
  int power = 1;
  engine::Ref<engine::GameObject> owner;
};

// Target and Holder refer to each other, so one of them has to be declared ahead.
struct Holder;

/// Records what is called on it, by name.
struct Target : engine::Component {
  KV_COMPONENT(Target)
 public:
  engine::Ref<Holder> holder;
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
  // to_string writes six decimals and four characters are kept: 1.5 becomes "1.500000" and is
  // logged as "Scale 1.50".
  void Scale(float f) { calls.push_back("Scale " + std::to_string(f).substr(0, 4)); }
  void Say(std::string s) { calls.push_back("Say " + s); }
  void Flag(bool b) { calls.push_back(b ? "Flag on" : "Flag off"); }
  void Take(engine::GameObject* go) { calls.push_back("Take " + (go ? go->name() : std::string("none"))); }
};

/// Fields of every kind content can set, and what it saw when it woke.
struct Holder : engine::Component {
  KV_COMPONENT(Holder)
 public:
  std::string label;
  int count = 0;
  Mode mode = Mode::Idle;
  glm::vec3 offset{0.f};
  engine::Ref<engine::GameObject> other;
  engine::Ref<Target> target;
  std::vector<engine::Ref<Target>> targets;
  Stats stats;
  std::shared_ptr<engine::Template> spawn;
  std::shared_ptr<engine::Sprite> icon;
  engine::ActionList actions;

  // What the hooks saw.
  std::string labelAtCreate;
  bool targetAtCreate = false;
  // Starts away from the origin, so a hook that never ran differs from one that ran at the origin.
  glm::vec3 positionAtStart{-1.f};
  int creates = 0, enables = 0, starts = 0;
  void OnCreate() override {
    ++creates;
    labelAtCreate = label;
    targetAtCreate = static_cast<bool>(target);
  }
  void OnEnable() override { ++enables; }
  void OnStart() override {
    ++starts;
    positionAtStart = transform()->position();
  }
};

// The path must lead to an existing child, because the result of Find is used unchecked.
inline Target* TargetOnChild(engine::GameObject* go, const char* path) {
  return go->transform()->Find(path)->gameObject()->GetComponent<Target>();
}

class ContentTest : public ::testing::Test {
 protected:
  void Write(const std::string& file, const std::string& text) {
    auto path = world.contentDir() / file;
    // Lets a test name a file in a subfolder that does not exist yet. Binary mode below keeps the
    // bytes of sound files unchanged.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  /// Problems reported while `f` runs.
  template <class F>
  std::vector<engine::Problem> Problems(F&& f) {
    std::vector<engine::Problem> out;
    // The sink writes into the local `out`, so the previous sink has to be back in place before
    // this method returns.
    auto previous = engine::Assets::SetProblemSink([&](const engine::Problem& p) { out.push_back(p); });
    f();
    engine::Assets::SetProblemSink(std::move(previous));
    return out;
  }

  engine::testing::World world;
};

}  // namespace content_test
