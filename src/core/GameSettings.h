#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Texture.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "network/SpreadConfig.h"
#include "services/AdsConfig.h"
#include "shop/ItemCategory.h"

namespace Kelvora::Manager {

using TemplatePtr = std::shared_ptr<engine::Template>;
using SpritePtr = std::shared_ptr<engine::Sprite>;

enum class SwitcherType : int32_t {
  CATEGORY = 0,
  LIST = 1,
  ANNOUNCE = 2,
  SPREAD = 3,
  RATE = 4,
  REVIEW = 5,
  LEADERBOARD = 6,
  ACHIEVEMENT = 7,
  DAILY_REWARD = 9,
  SPIN_WHEEL = 10,
  SHOP = 11,
  DEBUG = 12,
};

enum class PaymentMethod : int32_t { REWARDED_VIDEO = 0, GAME_CURRENCY = 1 };

struct Switcher {
  KV_RECORD(Switcher)
  SwitcherType type = SwitcherType::CATEGORY;
  bool value = false;
};

struct PaymentConfig {
  KV_RECORD(PaymentConfig)
  PaymentMethod paymentMethod = PaymentMethod::REWARDED_VIDEO;
  int gameCurrencyIndex = 0;
};

struct CategoryInfo {
  KV_RECORD(CategoryInfo)
  std::string categoryName;
  std::vector<TemplatePtr> levelObjects;  // one per level, in level order
  bool unlimitLevel = false;
};

struct Currency {
  KV_RECORD(Currency)
  std::string name;
  SpritePtr icon;
};

struct RewardCurrency {
  KV_RECORD(RewardCurrency)
  int currencyIndex = 0;
  int count = 0;
};

struct SpinRewardCurrency : RewardCurrency {
  KV_RECORD(SpinRewardCurrency)
  int weight = 0;
};

struct SpecialItem {
  KV_RECORD(SpecialItem)
  SpritePtr icon;
  std::string name;
};

struct DailyReward {
  KV_RECORD(DailyReward)
  std::vector<RewardCurrency> rewardCurrencies;  // one per day of the cycle
  bool ultraRewardFromShopItems = false;
  std::vector<SpecialItem> specialItems;
};

struct SpinWheel {
  KV_RECORD(SpinWheel)
  std::vector<SpinRewardCurrency> rewardCurrencies;  // the sectors
  bool ultraRewardFromShopItems = false;
  std::vector<SpecialItem> specialItems;
};

/// The settings asset a game fills in: scenes, screen templates, categories, switches,
/// currencies, shop, reward tables and endpoints. Read-only at run time.
class GameSettings {
  KV_RECORD(GameSettings)
 public:
  /// Hosts ("host:port") of the two default endpoints: settings, so that a game or a run points
  /// them at its own server; loopback until set. Settings loaded afterwards take them up.
  static inline std::string adsEndpointHost = "127.0.0.1:8089";
  static inline std::string spreadEndpointHost = "127.0.0.1:8089";
  static std::string DefaultAdsUrl() { return "http://" + adsEndpointHost + "/ads/update.php"; }
  static std::string DefaultSpreadUrl() { return "http://" + spreadEndpointHost + "/spread/update.php"; }
  GameSettings();

  std::string gameId;
  std::string mainSceneName = "Main";
  std::string gameSceneName = "Game";
  TemplatePtr confirmRateScreenPrefab;
  TemplatePtr confirmReviewScreenPrefab;
  TemplatePtr dailyRewardScreenPrefab;
  TemplatePtr confirmSpinWheelScreenPrefab;
  TemplatePtr spinWheelScreenPrefab;
  TemplatePtr rewardScreenPrefab;
  TemplatePtr spreadViewScreenPrefab;
  TemplatePtr tutorialScreenPrefab;
  TemplatePtr maskScreenPrefab;
  TemplatePtr confirmSkipLevelScreenPrefab;
  PaymentConfig skipLevelPaymentConfig;
  std::vector<CategoryInfo> gameCategory;
  std::vector<Switcher> switchers;
  std::vector<Currency> currencies;
  std::vector<Shop::ItemCategory> shopItems;
  DailyReward dailyRewardSetting;
  SpinWheel spinWheelSetting;
  std::string adsHostZhUrl;
  std::string adsHostEnUrl;
  Bridge::AdsConfig adsConfig;
  std::string adsChannel;
  std::string spreadHostZhUrl;
  std::string spreadHostEnUrl;
  Spread::MarketInfo marketInfo;
  Spread::SpreadConfig spreadConfig;

  /// Builds the switch lookup. A type listed twice is logged and stops the build there; the
  /// entries before it stay.
  void Init();
  /// The switch's value; false when it is not listed.
  bool IsSwitcherOn(SwitcherType type) const;

 private:
  std::map<SwitcherType, Switcher> switcherDictionary;
};

}  // namespace Kelvora::Manager

template <>
struct engine::EnumNames<Kelvora::Manager::SwitcherType> {
  static const char* const names[];
};
template <>
struct engine::EnumNames<Kelvora::Manager::PaymentMethod> {
  static const char* const names[];
};
