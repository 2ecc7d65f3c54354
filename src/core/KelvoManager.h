#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CustomSettings.h"
#include "core/GameSettings.h"
#include "core/Singleton.h"
#include "engine/base/Object.h"
#include "ui/ScreenHost.h"

namespace Kelvora::GameSave {
class GameSaveManager;
struct UserPref;
}  // namespace Kelvora::GameSave
namespace Kelvora::Localization {
class LocalizationManager;
}
namespace Kelvora::Shop {
class ShopManager;
}
namespace Kelvora::Bridge {
class AdsManager;
class StoreManager;
}  // namespace Kelvora::Bridge
namespace Kelvora::Analytics {
class AnalyticsManager;
}
namespace Kelvora::Spread {
class SpreadManager;
}
namespace Kelvora::Utils {
class WebRequest;
}
namespace Kelvora::UI {
class MaskController;
}

namespace Kelvora::Manager {

/// The central manager: boots the framework from the settings, keeps the game's position, the
/// level results and the currency balances, and offers the other managers to everyone.
class KelvoManager : public Utils::Singleton<KelvoManager> {
  KV_COMPONENT(KelvoManager)
 public:
  // Editor-set.
  std::shared_ptr<GameSettings> gameSettings;
  engine::Ref<engine::GameObject> UICanvas;

  // One-at-a-time flags of the screen flows.
  bool isTutorialShowing = false;
  bool isDailyRewardShowing = false;
  bool isSpinWheelShowing = false;
  bool isRewardScreenShowing = false;
  bool isConfirmScreenShowing = false;
  /// The mask on display, if any.
  engine::Ref<UI::MaskController> maskController;

  int category() const { return category_; }
  int level() const { return level_; }
  int levelCompleted() const { return levelCompleted_; }

  // The other managers; none until the first-active step has added them.
  static Localization::LocalizationManager* localizationManager();
  static Shop::ShopManager* shopManager();
  static Bridge::AdsManager* adsManager();
  static Bridge::StoreManager* storeManager();
  static Analytics::AnalyticsManager* analyticsManager();
  static GameSave::GameSaveManager* gameSaveManager();
  static Utils::WebRequest* webRequest();
  static Spread::SpreadManager* spreadManager();
  static std::shared_ptr<CustomSettings> customSettings() { return CustomSettings::customSettings; }

  // Settings, or none without them.
  std::optional<std::string> gameId() const;
  std::optional<std::string> mainScene() const;
  std::optional<std::string> gameScene() const;
  const std::vector<CategoryInfo>* gameCategory() const;
  const Bridge::AdsConfig* adsConfig() const;
  std::optional<std::string> adsChannel() const;
  const Spread::MarketInfo* marketInfo() const;
  const Spread::SpreadConfig* spreadConfig() const;
  const std::vector<Currency>& currencies() const;
  const std::vector<Shop::ItemCategory>& shopItems() const;
  /// The Chinese or the other endpoint by language; empty without localization or settings.
  std::string adsHostUrl() const;
  std::string spreadHostUrl() const;
  int progress() const { return 0; }
  int stars() const { return 0; }
  bool IsChinese() const;

  /// The effective feature test: the switch, and for reward tables and the shop their content.
  bool IsOn(SwitcherType type) const;

  std::string GetLevelName(int category, int level) const;
  std::string GetCurrentLevelName() const { return GetLevelName(category_, level_); }
  /// The result entry of a level of the current category (-1 until completed); none without a save.
  GameSave::UserPref* GetLevelSave(int index) const;
  GameSave::UserPref* GetCurrentLevelSave() const { return GetLevelSave(level_); }
  /// Records a better result for the current level and saves; an equal or lower one changes nothing.
  void CompleteLevel(int value);
  /// Moves to the first level not completed, or the last level of the last category.
  void FindNextLevel();
  bool HasNextLevel() const;
  void ForwardLevel() { ++level_; }

  int GetCurrency(int index) const;
  /// Adds `cost` (may be negative) and raises CurrencyUpdated; does not save.
  void UpdateCurrency(int cost, int index);
  void ConsumeCurrency(int cost, int index) { UpdateCurrency(-cost, index); }

  // Screens on demand, copied from the settings' templates under UICanvas. A kind that is up
  // refuses another request without calling its callback (ShowTutorial answers false); a missing
  // template is logged and leaves the kind refused for the rest of the run.
  /// The spin-wheel offer; `callback` gets the answer, then the next confirmation may come.
  void ConfirmSpinWheel(std::function<void(bool)> callback);
  /// The skip-level offer, its payment button set up from skipLevelPaymentConfig.
  void ConfirmSkipLevel(std::function<void(bool)> callback);
  /// The tutorial, recorded as shown once it is made.
  void ShowTutorial(std::function<void(bool)> callback);
  void ShowDailyReward(std::function<void()> callback);
  void ShowSpinWheel(std::function<void()> callback);
  /// A picture reward (an unlocked item): the icon is also the preview.
  void ShowRewardScreen(SpritePtr awardIcon, int awardCount, std::function<void()> callback);
  /// An amount of a currency.
  void ShowRewardScreen(int currencyIndex, int count, std::function<void()> callback);
  /// The rating and review prompts: never refused.
  void ShowConfirmRate(std::function<void(bool)> callback);
  void ShowConfirmReview(std::function<void(bool)> callback);
  /// A full-screen mask with a localized label; one at most.
  void ShowMaskScreen(const std::optional<std::string>& localizedKey);
  void HideMaskScreen();
  /// The review prompt, when the REVIEW switch is on; a yes opens the store page.
  void RateUs();
  /// The receiving end of a screen's "ScreenDismissed": lowers that kind's flag.
  void ScreenDismissed(engine::Object* obj);
  UI::ScreenHost& screens();

  // Notices for what to offer after a level. The canNotify ones are true once per run: reading
  // true uses them up.
  bool hasTutorialShown() const;
  bool hasDailyRewardClaimed() const;
  bool canNotifyDailyReward();
  bool hasNotifySpinWheelKeys() const;
  bool canNotifySpinWheel();

  /// Information, only with the DEBUG switch on.
  void Log(const std::string& text) const;
  void LogError(const std::string& text) const;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

  // Event handlers.
  void OnCategorySelected(int index) { category_ = index; }
  void OnLevelSelected(int index) { level_ = index; }
  void OnLevelBegin();
  void OnLevelComplete();
  void OnLevelFail(std::string reason);

 private:
  void ReportPlayTimes();
  std::function<void(bool)> ConfirmAnswer(std::function<void(bool)> callback);
  void ShowTutorialOp() { ShowTutorial(nullptr); }
  void ShowDailyRewardOp() { ShowDailyReward(nullptr); }
  void ShowSpinWheelOp() { ShowSpinWheel(nullptr); }
  void ShowMaskScreenOp(std::string key) { ShowMaskScreen(key); }
  friend void DescribeKelvoManager(engine::TypeBuilder<KelvoManager>& type);

  UI::ScreenHost screens_;

  int category_ = 0;
  int level_ = 0;
  int levelCompleted_ = 0;
  bool _hasDailyRewardNotified = false;
  bool _hasSpinWheelNotified = false;
};

}  // namespace Kelvora::Manager
