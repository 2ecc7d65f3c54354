/*
 * Describes the settings records field by field under fixed names and answers which features are
 * switched on. The constructor supplies the default endpoints. Once the switchers are loaded, Init
 * copies them into a map. IsSwitcherOn reads that map alone, so before Init each switch reads as
 * off, and later edits of the list go unseen until Init runs again.
 */
#include "core/GameSettings.h"

#include "engine/base/Log.h"

// The position of a name is its enum value, so the order must match. Value 8 has no enumerator and
// UNUSED_8 fills its slot; without it DAILY_REWARD (9) would sit at index 8 and the names after it
// would shift too. The nullptr marks the end.
const char* const engine::EnumNames<Kelvora::Manager::SwitcherType>::names[] = {
    "CATEGORY", "LIST", "ANNOUNCE", "SPREAD", "RATE", "REVIEW", "LEADERBOARD", "ACHIEVEMENT",
    "UNUSED_8", "DAILY_REWARD", "SPIN_WHEEL", "SHOP", "DEBUG", nullptr};
const char* const engine::EnumNames<Kelvora::Manager::PaymentMethod>::names[] = {"REWARDED_VIDEO", "GAME_CURRENCY",
                                                                                  nullptr};

namespace Kelvora::Manager {

// Each string is the field's outside name, separate from the C++ member: a member can be renamed
// as long as its string stays.
KV_DESCRIBE_RECORD(Switcher, "Kelvora.Manager.Switcher") {
  type.Field("type", &Switcher::type);
  type.Field("value", &Switcher::value);
}

KV_DESCRIBE_RECORD(PaymentConfig, "Kelvora.Manager.PaymentConfig") {
  type.Field("paymentMethod", &PaymentConfig::paymentMethod);
  type.Field("gameCurrencyIndex", &PaymentConfig::gameCurrencyIndex);
}

KV_DESCRIBE_RECORD(CategoryInfo, "Kelvora.Manager.CategoryInfo") {
  type.Field("categoryName", &CategoryInfo::categoryName);
  type.Field("levelObjects", &CategoryInfo::levelObjects);
  type.Field("unlimitLevel", &CategoryInfo::unlimitLevel);
}

KV_DESCRIBE_RECORD(Currency, "Kelvora.Manager.Currency") {
  type.Field("name", &Currency::name);
  type.Field("icon", &Currency::icon);
}

KV_DESCRIBE_RECORD(RewardCurrency, "Kelvora.Manager.RewardCurrency") {
  type.Field("currencyIndex", &RewardCurrency::currencyIndex);
  type.Field("count", &RewardCurrency::count);
}

// The first two fields are inherited from RewardCurrency and listed again, since this description
// names no base.
KV_DESCRIBE_RECORD(SpinRewardCurrency, "Kelvora.Manager.SpinRewardCurrency") {
  type.Field("currencyIndex", &SpinRewardCurrency::currencyIndex);
  type.Field("count", &SpinRewardCurrency::count);
  type.Field("weight", &SpinRewardCurrency::weight);
}

KV_DESCRIBE_RECORD(SpecialItem, "Kelvora.Manager.SpecialItem") {
  type.Field("icon", &SpecialItem::icon);
  type.Field("name", &SpecialItem::name);
}

KV_DESCRIBE_RECORD(DailyReward, "Kelvora.Manager.DailyReward") {
  type.Field("rewardCurrencies", &DailyReward::rewardCurrencies);
  type.Field("ultraRewardFromShopItems", &DailyReward::ultraRewardFromShopItems);
  type.Field("specialItems", &DailyReward::specialItems);
}

KV_DESCRIBE_RECORD(SpinWheel, "Kelvora.Manager.SpinWheel") {
  type.Field("rewardCurrencies", &SpinWheel::rewardCurrencies);
  type.Field("ultraRewardFromShopItems", &SpinWheel::ultraRewardFromShopItems);
  type.Field("specialItems", &SpinWheel::specialItems);
}

KV_DESCRIBE_RECORD(GameSettings, "Kelvora.Manager.GameSettings") {
  type.Field("gameId", &GameSettings::gameId);
  type.Field("mainSceneName", &GameSettings::mainSceneName);
  type.Field("gameSceneName", &GameSettings::gameSceneName);
  type.Field("confirmRateScreenPrefab", &GameSettings::confirmRateScreenPrefab);
  type.Field("confirmReviewScreenPrefab", &GameSettings::confirmReviewScreenPrefab);
  type.Field("dailyRewardScreenPrefab", &GameSettings::dailyRewardScreenPrefab);
  type.Field("confirmSpinWheelScreenPrefab", &GameSettings::confirmSpinWheelScreenPrefab);
  type.Field("spinWheelScreenPrefab", &GameSettings::spinWheelScreenPrefab);
  type.Field("rewardScreenPrefab", &GameSettings::rewardScreenPrefab);
  type.Field("spreadViewScreenPrefab", &GameSettings::spreadViewScreenPrefab);
  type.Field("tutorialScreenPrefab", &GameSettings::tutorialScreenPrefab);
  type.Field("maskScreenPrefab", &GameSettings::maskScreenPrefab);
  type.Field("confirmSkipLevelScreenPrefab", &GameSettings::confirmSkipLevelScreenPrefab);
  type.Field("skipLevelPaymentConfig", &GameSettings::skipLevelPaymentConfig);
  type.Field("gameCategory", &GameSettings::gameCategory);
  type.Field("switchers", &GameSettings::switchers);
  type.Field("currencies", &GameSettings::currencies);
  type.Field("shopItems", &GameSettings::shopItems);
  type.Field("dailyRewardSetting", &GameSettings::dailyRewardSetting);
  type.Field("spinWheelSetting", &GameSettings::spinWheelSetting);
  type.Field("adsHostZhUrl", &GameSettings::adsHostZhUrl);
  type.Field("adsHostEnUrl", &GameSettings::adsHostEnUrl);
  type.Field("adsConfig", &GameSettings::adsConfig);
  type.Field("adsChannel", &GameSettings::adsChannel);
  type.Field("spreadHostZhUrl", &GameSettings::spreadHostZhUrl);
  type.Field("spreadHostEnUrl", &GameSettings::spreadHostEnUrl);
  type.Field("marketInfo", &GameSettings::marketInfo);
  type.Field("spreadConfig", &GameSettings::spreadConfig);
}

// The hosts are read at construction, so changing them affects just the settings built later. The
// Chinese and English endpoints start out equal and differ once a field is set.
GameSettings::GameSettings()
    : adsHostZhUrl(DefaultAdsUrl()),
      adsHostEnUrl(DefaultAdsUrl()),
      spreadHostZhUrl(DefaultSpreadUrl()),
      spreadHostEnUrl(DefaultSpreadUrl()) {}

void GameSettings::Init() {
  // Clearing first lets Init run again without taking its own earlier entries for duplicates.
  switcherDictionary.clear();
  for (const Switcher& s : switchers) {
    // emplace keeps the entry already there and reports false. For SHOP on, RATE on, SHOP off,
    // DEBUG on, the map ends with SHOP on and RATE on; the third entry stops the build, so DEBUG
    // reads as off.
    if (!switcherDictionary.emplace(s.type, s).second) {
      engine::Log::Error("settings: switcher " + std::to_string(static_cast<int>(s.type)) +
                         " is listed twice in switchers; remove one (the entries after it are ignored)");
      return;
    }
  }
}

bool GameSettings::IsSwitcherOn(SwitcherType type) const {
  // find leaves the map as it is; operator[] would insert the missing type and cannot be used in a
  // const method.
  auto it = switcherDictionary.find(type);
  return it != switcherDictionary.end() && it->second.value;
}

}  // namespace Kelvora::Manager
