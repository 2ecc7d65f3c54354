/*
 * SetUp fills the settings first, then loads a scene whose builder hands them to the manager, so a
 * test body begins with the manager already started. Tests reach it through manager() and create
 * widgets with Make, activating each one after its fields are set.
 */
#pragma once
// A booted central manager with two currencies (coins, keys) and its save, for the widgets.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameEvent.h"
#include "core/GameSettings.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/testing/World.h"

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = std::make_shared<Kelvora::Manager::GameSettings>();
    settings->currencies.resize(2);
    for (int i = 0; i < 2; ++i) {
      settings->currencies[i].name = i == 0 ? "coins" : "keys";
      settings->currencies[i].icon = std::make_shared<engine::Sprite>();
      settings->currencies[i].icon->name = settings->currencies[i].name;
    }
    world.runtime().scenes().SetBuildList({
        {"Start", [this] {
           auto* go = engine::GameObject::Create("KelvoManager");
           // Inactive while the component is added, so that gameSettings is in place before the
           // manager first runs.
           go->SetActive(false);
           go->AddComponent<Kelvora::Manager::KelvoManager>()->gameSettings = settings;
           go->SetActive(true);
         }},
        {"Main", [] {}},
    });
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    // A fatal failure here makes GoogleTest skip the test body, so tests may use the save manager
    // without checking it.
    ASSERT_NE(Kelvora::Manager::KelvoManager::gameSaveManager(), nullptr);
  }

  Kelvora::Manager::KelvoManager* manager() { return Kelvora::Manager::KelvoManager::instance(); }

  /// An inactive object carrying T, so that fields can be set before it first runs.
  template <class T>
  T* Make(const char* name, engine::Transform* parent = nullptr) {
    auto* go = engine::GameObject::Create(name, parent, true);
    // The caller must activate the object itself.
    go->SetActive(false);
    return go->AddComponent<T>();
  }

  std::shared_ptr<Kelvora::Manager::GameSettings> settings;
  // Declared after settings and so destroyed before it, since the scene builder reads settings
  // through this.
  engine::testing::World world;
};
