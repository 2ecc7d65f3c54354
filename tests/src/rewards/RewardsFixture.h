#pragma once
// The shipped game booted into its menu, with the reward screens opened from the shipped
// templates under the central manager's UICanvas, one of a kind at a time, as the manager does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/scene/GameObject.h"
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
#include "rewards/DailyRewardController.h"
#include "rewards/RewardRequests.h"
#include "rewards/RewardScreenController.h"
#include "rewards/SpinWheelController.h"
#include "shop/Item.h"
#include "shop/ShopManager.h"
#include "ui/ScreenHost.h"

namespace rewards_test {

// Receives the screens' dismissal on the manager's object and opens them on request.
struct Screens : engine::Component {
  KV_COMPONENT(Screens)
 public:
  Kelvora::UI::ScreenHost host;
  bool daily = false, spin = false, reward = false;
  void ScreenDismissed(engine::Object* screen) { host.Dismissed(screen); }
};

class RewardsTest : public ::testing::Test {
 protected:
  using Daily = Kelvora::UI::DailyRewardController;
  using Spin = Kelvora::UI::SpinWheelController;
  using Reward = Kelvora::UI::RewardScreenController;

  void SetUp() override {
    Kelvora::GameSave::PlayerLog::SetTodaySource([this] { return today; });
    engine::Assets::SetRoot(KELVORA_SOURCE_DIR "/content");
    ASSERT_TRUE(engine::InstallBuildList(world.runtime().scenes()));
    world.runtime().LoadFirstScene(0);
    world.RunFrames(2);
    ASSERT_TRUE(manager());
    // A copy, so that a test's table changes stay in the test.
    settings = std::make_shared<Kelvora::Manager::GameSettings>(*manager()->gameSettings);
    manager()->gameSettings = settings;
    screens = manager()->gameObject()->AddComponent<Screens>();
    screens->host.SetCanvas(manager()->UICanvas->transform());
    screens->host.Track<Daily>(screens->daily);
    screens->host.Track<Reward>(screens->reward);
    screens->host.Track<Spin>(screens->spin);
    using R = Kelvora::UI::RewardRequests;
    R::showDailyReward = [this](R::Callback cb) {
      if (auto s = screens->host.Open<Daily>(settings->dailyRewardScreenPrefab); s.controller) s.controller->Open(std::move(cb));
    };
    R::showSpinWheel = [this](R::Callback cb) {
      if (auto s = screens->host.Open<Spin>(settings->spinWheelScreenPrefab); s.controller) s.controller->Open(std::move(cb));
    };
    R::showItemReward = [this](std::shared_ptr<engine::Sprite> icon, int count, R::Callback cb) {
      if (auto s = screens->host.Open<Reward>(settings->rewardScreenPrefab); s.controller)
        s.controller->ShowReward(icon, count, icon, std::move(cb));
    };
    R::showCurrencyReward = [this](int index, int count, R::Callback cb) {
      if (auto s = screens->host.Open<Reward>(settings->rewardScreenPrefab); s.controller)
        s.controller->ShowReward(index, count, std::move(cb));
    };
  }
  void TearDown() override {
    Kelvora::UI::RewardRequests::Clear();
    Kelvora::GameSave::PlayerLog::SetTodaySource(nullptr);
    Kelvora::Manager::GameEvent::ClearAll();
  }

  static Kelvora::Manager::KelvoManager* manager() { return Kelvora::Manager::KelvoManager::instance(); }
  static Kelvora::Shop::ShopManager& shop() { return *Kelvora::Manager::KelvoManager::shopManager(); }
  static Kelvora::GameSave::PlayerLog& log() { return Kelvora::Manager::KelvoManager::gameSaveManager()->GetPlayerLog(); }
  static int Balance(int index) { return manager()->GetCurrency(index); }
  static void SetBalance(int amount, int index) { manager()->UpdateCurrency(amount - Balance(index), index); }

  template <class T>
  static T* Find() {
    auto all = engine::GameObject::FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
  }
  static std::string TextOf(engine::GameObject* go) {
    auto* t = go ? go->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return t ? t->text : "<none>";
  }

  engine::testing::World world;
  std::string today = "2026-01-01";
  std::shared_ptr<Kelvora::Manager::GameSettings> settings;
  Screens* screens = nullptr;
};

}  // namespace rewards_test
