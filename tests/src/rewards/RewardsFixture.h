/*
 * Boots the shipped content afresh for each test and gives short ways to the manager, the balances
 * and the open screens. SetUp fixes the day, answers the video query and installs the scene list
 * before it loads the first scene, because the manager exists only after that. A test then opens a
 * screen through manager(), steps world and looks the screen up with Find. Changes to the reward
 * tables go through settings, which the manager shares.
 */
#pragma once
// The shipped game booted into its menu; the reward screens open through the central manager
// from the shipped templates, as the menu's buttons open them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/scene/GameObject.h"
#include "engine/platform/Activity.h"
#include "engine/testing/NetWorld.h"
#include "engine/testing/World.h"
#include "engine/base/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Pointer.h"
#include <cmath>
#include <cstring>
#include "engine/ui/Text.h"
#include "persistence/GameSave.h"
#include "persistence/GameSaveManager.h"
#include "services/AdsManager.h"
#include "rewards/DailyRewardController.h"
#include "rewards/RewardScreenController.h"
#include "rewards/SpinWheelController.h"
#include "shop/Item.h"
#include "shop/ShopManager.h"

namespace rewards_test {

class RewardsTest : public ::testing::Test {
 protected:
  using Daily = Kelvora::UI::DailyRewardController;
  using Spin = Kelvora::UI::SpinWheelController;
  using Reward = Kelvora::UI::RewardScreenController;

  void SetUp() override {
    // The source reads the field on each call, so a test can move to another day by assigning
    // today.
    Kelvora::GameSave::PlayerLog::SetTodaySource([this] { return today; });
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    // A rewarded video is always ready; WatchVideo plays it to the end.
    engine::testing::Activity(world).Handle("isRewardedVideoAdReady", [](const engine::ActivityArgs&) { return true; });
    ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    ASSERT_TRUE(manager());
    // A copy, so that a test's table changes stay in the test.
    settings = std::make_shared<Kelvora::Manager::GameSettings>(*manager()->gameSettings);
    // The manager and the test now hold the same copy, so an edit made through settings is what
    // the manager reads.
    manager()->gameSettings = settings;
  }
  void TearDown() override {
    // The source captures this fixture, so it must be cleared before the fixture goes away.
    Kelvora::GameSave::PlayerLog::SetTodaySource(nullptr);
  }

  static Kelvora::Manager::KelvoManager* manager() { return Kelvora::Manager::KelvoManager::instance(); }
  static Kelvora::Shop::ShopManager& shop() { return *Kelvora::Manager::KelvoManager::shopManager(); }
  static Kelvora::GameSave::PlayerLog& log() { return Kelvora::Manager::KelvoManager::gameSaveManager()->GetPlayerLog(); }
  static int Balance(int index) { return manager()->GetCurrency(index); }
  // UpdateCurrency adds to the balance, so the difference is passed: from 30 to 100 it adds 70,
  // from 5 to 1 it adds -4.
  static void SetBalance(int amount, int index) { manager()->UpdateCurrency(amount - Balance(index), index); }

  static void WatchVideo() {
    auto* ads = Kelvora::Manager::KelvoManager::adsManager();
    // The reward is reported before the dismissal, the order in which a video watched to its end
    // reports them.
    ads->OnRewardedVideoAdDidRewardUser("");
    ads->OnRewardedVideoAdDismissed("");
  }

  template <class T>
  static T* Find() {
    // Gives the first object found, or null if there is none. A test that closes a screen runs a
    // frame before it looks again.
    auto all = engine::GameObject::FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
  }
  static std::string TextOf(engine::GameObject* go) {
    auto* t = go ? go->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    // The marker tells a missing text component from one whose text is empty.
    return t ? t->text : "<none>";
  }

  engine::testing::World world;
  std::string today = "2026-01-01";
  std::shared_ptr<Kelvora::Manager::GameSettings> settings;
};

}  // namespace rewards_test
