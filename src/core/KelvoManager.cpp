/*
 * Runs the game's central object: it creates the service managers, follows level progress and
 * opens screens from the templates in the settings. OnCreate prepares the settings and the screen
 * tracking, OnEnable listens to level events, and OnStart adds the services and then loads the
 * main scene. The services are shared through file-level handles that are empty until OnStart
 * fills them, so methods here test them before use. Progress and currency live in the save manager
 * under keys built from indices, with category_ and level_ naming the current level.
 */
#include "core/KelvoManager.h"

#include <cmath>

#include "core/Constants.h"
#include "core/GameEvent.h"
#include "core/KelvoUtils.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Runtime.h"
#include "localization/LocalizationManager.h"
#include "network/SpreadManager.h"
#include "network/WebRequest.h"
#include "persistence/GameSaveManager.h"
#include "rewards/DailyRewardController.h"
#include "rewards/RewardScreenController.h"
#include "rewards/SpinWheelController.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/StoreManager.h"
#include "screens/PaymentMethodSwitcher.h"
#include "shop/ShopManager.h"
#include "ui/MaskController.h"
#include "ui/TutorialController.h"

namespace Kelvora::Manager {

void DescribeKelvoManager(engine::TypeBuilder<KelvoManager>& type) {
  type.Field("gameSettings", &KelvoManager::gameSettings);
  type.Field("UICanvas", &KelvoManager::UICanvas);
  type.Op("OnCategorySelected", &KelvoManager::OnCategorySelected);
  type.Op("OnLevelSelected", &KelvoManager::OnLevelSelected);
  type.Op("ForwardLevel", &KelvoManager::ForwardLevel);
  type.Op("FindNextLevel", &KelvoManager::FindNextLevel);
  type.Op("CompleteLevel", &KelvoManager::CompleteLevel);
  // For buttons and messages in content.
  type.Op("ShowTutorial", &KelvoManager::ShowTutorialOp);
  type.Op("ShowDailyReward", &KelvoManager::ShowDailyRewardOp);
  type.Op("ShowSpinWheel", &KelvoManager::ShowSpinWheelOp);
  type.Op("ShowMaskScreen", &KelvoManager::ShowMaskScreenOp);
  type.Op("HideMaskScreen", &KelvoManager::HideMaskScreen);
  type.Op("RateUs", &KelvoManager::RateUs);
  type.Op("ScreenDismissed", &KelvoManager::ScreenDismissed);
}

KV_DESCRIBE(KelvoManager, "Kelvora.Manager.KelvoManager", engine::Component) { DescribeKelvoManager(type); }

namespace {
// Handles, not pointers: a manager that is gone reads as none.
engine::Ref<Localization::LocalizationManager> s_localization;
engine::Ref<Bridge::AdsManager> s_ads;
engine::Ref<Bridge::StoreManager> s_store;
engine::Ref<Analytics::AnalyticsManager> s_analytics;
engine::Ref<GameSave::GameSaveManager> s_save;
engine::Ref<Utils::WebRequest> s_web;
// This handle and s_spread stay empty when there are no shop items or SPREAD is off, so null from
// their accessors is a normal answer.
engine::Ref<Shop::ShopManager> s_shop;
engine::Ref<Spread::SpreadManager> s_spread;
}  // namespace

Localization::LocalizationManager* KelvoManager::localizationManager() { return s_localization.get(); }
Shop::ShopManager* KelvoManager::shopManager() { return s_shop.get(); }
Bridge::AdsManager* KelvoManager::adsManager() { return s_ads.get(); }
Bridge::StoreManager* KelvoManager::storeManager() { return s_store.get(); }
Analytics::AnalyticsManager* KelvoManager::analyticsManager() { return s_analytics.get(); }
GameSave::GameSaveManager* KelvoManager::gameSaveManager() { return s_save.get(); }
Utils::WebRequest* KelvoManager::webRequest() { return s_web.get(); }
Spread::SpreadManager* KelvoManager::spreadManager() { return s_spread.get(); }

// nullopt means that no settings are assigned, which is different from settings with an empty id.
std::optional<std::string> KelvoManager::gameId() const {
  return gameSettings ? std::optional(gameSettings->gameId) : std::nullopt;
}
std::optional<std::string> KelvoManager::mainScene() const {
  return gameSettings ? std::optional(gameSettings->mainSceneName) : std::nullopt;
}
std::optional<std::string> KelvoManager::gameScene() const {
  return gameSettings ? std::optional(gameSettings->gameSceneName) : std::nullopt;
}
const std::vector<CategoryInfo>* KelvoManager::gameCategory() const {
  return gameSettings ? &gameSettings->gameCategory : nullptr;
}
const Bridge::AdsConfig* KelvoManager::adsConfig() const { return gameSettings ? &gameSettings->adsConfig : nullptr; }
std::optional<std::string> KelvoManager::adsChannel() const {
  return gameSettings ? std::optional(gameSettings->adsChannel) : std::nullopt;
}
const Spread::MarketInfo* KelvoManager::marketInfo() const { return gameSettings ? &gameSettings->marketInfo : nullptr; }
const Spread::SpreadConfig* KelvoManager::spreadConfig() const {
  return gameSettings ? &gameSettings->spreadConfig : nullptr;
}
// This and shopItems return references and have no way to say "none", so gameSettings must be
// assigned before either is called.
const std::vector<Currency>& KelvoManager::currencies() const { return gameSettings->currencies; }
const std::vector<Shop::ItemCategory>& KelvoManager::shopItems() const { return gameSettings->shopItems; }

bool KelvoManager::IsChinese() const {
  auto* loc = localizationManager();
  return loc && loc->isChinese();
}

std::string KelvoManager::adsHostUrl() const {
  // Either one missing gives an empty address. IsChinese alone would read a missing localization
  // manager as not Chinese and pick the English endpoint.
  if (!localizationManager() || !gameSettings) return {};
  return IsChinese() ? gameSettings->adsHostZhUrl : gameSettings->adsHostEnUrl;
}

std::string KelvoManager::spreadHostUrl() const {
  if (!localizationManager() || !gameSettings) return {};
  return IsChinese() ? gameSettings->spreadHostZhUrl : gameSettings->spreadHostEnUrl;
}

bool KelvoManager::IsOn(SwitcherType type) const {
  if (!gameSettings) return false;
  const GameSettings& s = *gameSettings;
  // Three features need content as well as their switch: daily rewards without a reward, a wheel
  // without sectors or a shop without items count as off even when switched on.
  switch (type) {
    case SwitcherType::DAILY_REWARD:
      return s.IsSwitcherOn(type) && !s.dailyRewardSetting.rewardCurrencies.empty();
    case SwitcherType::SPIN_WHEEL:
      return s.IsSwitcherOn(type) && !s.spinWheelSetting.rewardCurrencies.empty();
    case SwitcherType::SHOP:
      return s.IsSwitcherOn(type) && !s.shopItems.empty();
    default:
      return s.IsSwitcherOn(type);
  }
}

std::string KelvoManager::GetLevelName(int category, int level) const {
  // Category 1 and level 4 give "level-1-4"; both are indices, counted from 0.
  return engine::Format(Constants::SAVE_FORMAT_LEVEL, category, level);
}

GameSave::UserPref* KelvoManager::GetLevelSave(int index) const {
  auto* save = gameSaveManager();
  if (!save) return nullptr;
  // The key uses category_, so the category must be set before the call. The -1 goes along as the
  // default for a level without an entry. The pointer leads to the save manager's own entry, and
  // CompleteLevel writes through it.
  return &save->GetUserPref(GetLevelName(category_, index), -1);
}

void KelvoManager::CompleteLevel(int value) {
  GameSave::UserPref* entry = GetLevelSave(level_);
  auto* save = gameSaveManager();
  // A stored result can only rise here: a stored 1 is not replaced by 0 or by another 1, and then
  // nothing is saved either.
  if (!entry || !save || !(entry->value < static_cast<float>(value))) return;
  entry->value = static_cast<float>(value);
  // The level is won even when storage is full: the result waits in memory for the next save.
  save->SaveDataOrKeep();
}

// Walks the categories in order and leaves category_ and level_ on the first level whose value is
// not 1. If category 0 is all 1 and category 1 holds 1 and 0, it stops at category 1, level 1.
// When each level is at 1, the fields keep what the loops set last.
void KelvoManager::FindNextLevel() {
  if (!gameSettings) return;
  const auto& categories = gameSettings->gameCategory;
  for (size_t c = 0; c < categories.size(); ++c) {
    // Set before the inner loop because GetLevelSave builds its key from it.
    category_ = static_cast<int>(c);
    for (size_t l = 0; l < categories[c].levelObjects.size(); ++l) {
      level_ = static_cast<int>(l);
      GameSave::UserPref* entry = GetLevelSave(level_);
      // A null entry means there is no save manager, so the search stops at the first level it
      // looks at.
      if (!entry || entry->value != 1.0f) return;
    }
  }
}

bool KelvoManager::HasNextLevel() const {
  if (!gameSettings || category_ < 0 || category_ >= static_cast<int>(gameSettings->gameCategory.size())) return false;
  const CategoryInfo& info = gameSettings->gameCategory[static_cast<size_t>(category_)];
  // With 5 levels, level 3 has a next one (4 < 5) and level 4 has none, unless the category is
  // unlimited.
  return info.unlimitLevel || level_ + 1 < static_cast<int>(info.levelObjects.size());
}

int KelvoManager::GetCurrency(int index) const {
  auto* save = gameSaveManager();
  if (!save) return 0;
  // Balances are kept as floats and cut toward zero, so 7.9 reads as 7.
  return static_cast<int>(std::trunc(save->GetUserPref(engine::Format(Constants::SAVE_FORMAT_CURRENCY, index), 0).value));
}

void KelvoManager::UpdateCurrency(int cost, int index) {
  auto* save = gameSaveManager();
  if (!save) return;
  GameSave::UserPref* entry = &save->GetUserPref(engine::Format(Constants::SAVE_FORMAT_CURRENCY, index), 0);
  // The cost is added, so spending takes a negative number: 100 with a cost of -30 becomes 70. No
  // save is started here; listeners just get the new balance.
  entry->value += static_cast<float>(cost);
  GameEvent::CurrencyUpdated.Invoke(static_cast<int>(std::trunc(entry->value)), index);
}

void KelvoManager::Log(const std::string& text) const {
  // Info text needs the DEBUG switch, so it stays silent until Init has run; LogError does not
  // depend on it.
  if (gameSettings && gameSettings->IsSwitcherOn(SwitcherType::DEBUG)) engine::Log::Info(text);
}

void KelvoManager::LogError(const std::string& text) const { engine::Log::Error(text); }

void KelvoManager::OnCreate() {
  // Tested in this order on a dismissal.
  screens_.Track<UI::DailyRewardController>(isDailyRewardShowing);
  screens_.Track<UI::RewardScreenController>(isRewardScreenShowing);
  screens_.Track<UI::SpinWheelController>(isSpinWheelShowing);
  screens_.Track<UI::TutorialController>(isTutorialShowing);
  if (!gameSettings) engine::Log::Error("Please assign KelvoSettings...");
  Singleton::OnCreate();
  engine::KeepAcrossSceneLoads(gameObject());
  CustomSettings::ReadSettings();
  // Has to run before OnStart, whose IsOn test for SPREAD would otherwise find an empty lookup and
  // read as off.
  if (gameSettings) gameSettings->Init();
  category_ = 0;
  level_ = 0;
}

void KelvoManager::OnEnable() {
  Subscribe(GameEvent::CategorySelected, &KelvoManager::OnCategorySelected);
  Subscribe(GameEvent::LevelSelected, &KelvoManager::OnLevelSelected);
  Subscribe(GameEvent::LevelBegin, &KelvoManager::OnLevelBegin);
  Subscribe(GameEvent::LevelComplete, &KelvoManager::OnLevelComplete);
  Subscribe(GameEvent::LevelFail, &KelvoManager::OnLevelFail);
}

void KelvoManager::OnStart() {
  levelCompleted_ = 0;
  // The one service looked up among the children instead of being added here; it stays empty if
  // there is none.
  s_localization = GetComponentInChildren<Localization::LocalizationManager>();
  // Depends on the items alone, not on the SHOP switch, so the shop manager can exist while
  // IsOn(SHOP) is false.
  if (gameSettings && !gameSettings->shopItems.empty()) s_shop = gameObject()->AddComponent<Shop::ShopManager>();
  // The activity addresses its ad reports to this child by its name.
  auto* ads = engine::GameObject::Create("AdsManager", transform());
  s_ads = ads->AddComponent<Bridge::AdsManager>();
  s_store = gameObject()->AddComponent<Bridge::StoreManager>();
  s_analytics = gameObject()->AddComponent<Analytics::AnalyticsManager>();
  s_save = gameObject()->AddComponent<GameSave::GameSaveManager>();
  s_web = gameObject()->AddComponent<Utils::WebRequest>();
  if (IsOn(SwitcherType::SPREAD)) s_spread = gameObject()->AddComponent<Spread::SpreadManager>();
  // The creation step's read found no web request on the first manager; read again now, so the
  // answer lands in the next frame's delivery, before the added managers' first-active steps.
  CustomSettings::ReadSettings();
  // Comes after the services are added, because it reports through the analytics manager.
  ReportPlayTimes();
  // The services are in place before the main scene is asked for, and OnCreate has already marked
  // this object to outlive the load.
  if (auto main = mainScene()) engine::Runtime::Current()->scenes().LoadScene(*main);
  if (auto* activity = Utils::KelvoUtils::GetActivityObject()) activity->Call("removeSlash");
}

void KelvoManager::ReportPlayTimes() {
  // The stored number is that of the coming run: the first start finds none, reports 1 and stores
  // 2, and the second reports 2. Runs without analytics are counted too.
  const int n = engine::Prefs::GetInt(Constants::PREF_KEY_PLAY_TIMES, 1);
  if (auto* analytics = analyticsManager()) analytics->CustomEvent("playTimes", {{"playTimes", std::to_string(n)}});
  engine::Prefs::SetInt(Constants::PREF_KEY_PLAY_TIMES, n + 1);
}

void KelvoManager::OnLevelBegin() {
  if (auto* analytics = analyticsManager()) analytics->MissionBegin(GetCurrentLevelName());
}

void KelvoManager::OnLevelComplete() {
  // Counts completions since OnStart, so a level won twice counts twice.
  ++levelCompleted_;
  if (auto* analytics = analyticsManager()) analytics->MissionComplete(GetCurrentLevelName());
}

void KelvoManager::OnLevelFail(std::string reason) {
  if (auto* analytics = analyticsManager()) analytics->MissionFail(GetCurrentLevelName(), reason);
}

UI::ScreenHost& KelvoManager::screens() {
  // The canvas is handed over at each use, since UICanvas can be set or go away after creation.
  // Open screens through this method rather than through screens_, or they may get an old canvas.
  screens_.SetCanvas(UICanvas ? UICanvas->transform() : nullptr);
  return screens_;
}

namespace {
TemplatePtr Prefab(const std::shared_ptr<GameSettings>& settings, TemplatePtr GameSettings::*field) {
  // Missing settings give null just like an unset template, so the callers have one case to
  // handle.
  return settings ? (*settings).*field : nullptr;
}
}  // namespace

std::function<void(bool)> KelvoManager::ConfirmAnswer(std::function<void(bool)> callback) {
  // The answer can come after the manager is gone, or the callback can destroy it; the handle then
  // tests false and the flag is not touched.
  engine::Ref<KelvoManager> self = this;
  // The flag goes down after the caller's answer: a confirmation asked for inside it is refused.
  return [self, callback = std::move(callback)](bool answer) {
    if (callback) callback(answer);
    if (self) self->isConfirmScreenShowing = false;
  };
}

void KelvoManager::ConfirmSpinWheel(std::function<void(bool)> callback) {
  // ConfirmSkipLevel shares this flag, so one of the two confirmations is up at a time. A request
  // made meanwhile is dropped and its callback is not called.
  if (isConfirmScreenShowing) return;
  isConfirmScreenShowing = true;
  auto s = screens().Open<UI::ConfirmCanvasController>(Prefab(gameSettings, &GameSettings::confirmSpinWheelScreenPrefab));
  if (s.controller) s.controller->Setup(ConfirmAnswer(std::move(callback)));
}

void KelvoManager::ConfirmSkipLevel(std::function<void(bool)> callback) {
  if (isConfirmScreenShowing) return;
  isConfirmScreenShowing = true;
  auto s = screens().Open<UI::ConfirmCanvasController>(Prefab(gameSettings, &GameSettings::confirmSkipLevelScreenPrefab));
  if (!s) return;
  if (auto* payment = s.screen->GetComponentInChildren<UI::PaymentMethodSwitcher>(true))
    payment->Setup(gameSettings->skipLevelPaymentConfig);
  if (s.controller) s.controller->Setup(ConfirmAnswer(std::move(callback)));
}

void KelvoManager::ShowTutorial(std::function<void(bool)> callback) {
  const TemplatePtr prefab = Prefab(gameSettings, &GameSettings::tutorialScreenPrefab);
  // A repeated request or a missing template is answered with false at once, so a caller waiting
  // for the tutorial can go on.
  if (isTutorialShowing || !prefab) {
    if (callback) callback(false);
    return;
  }
  auto s = screens().Open<UI::TutorialController>(prefab);
  if (!s) return;
  if (s.controller) s.controller->Setup(std::move(callback));
  // Written when the screen opens, not when it is finished, so a tutorial left midway still counts
  // as shown in hasTutorialShown.
  engine::Prefs::SetInt(Constants::PREF_KEY_TUTORIAL_SHOWN, 1);
}

void KelvoManager::ShowDailyReward(std::function<void()> callback) {
  auto s = screens().Open<UI::DailyRewardController>(Prefab(gameSettings, &GameSettings::dailyRewardScreenPrefab));
  if (s.controller) s.controller->Open(std::move(callback));
}

void KelvoManager::ShowSpinWheel(std::function<void()> callback) {
  auto s = screens().Open<UI::SpinWheelController>(Prefab(gameSettings, &GameSettings::spinWheelScreenPrefab));
  if (s.controller) s.controller->Open(std::move(callback));
}

void KelvoManager::ShowRewardScreen(SpritePtr awardIcon, int awardCount, std::function<void()> callback) {
  auto s = screens().Open<UI::RewardScreenController>(Prefab(gameSettings, &GameSettings::rewardScreenPrefab));
  if (s.controller) s.controller->ShowReward(awardIcon, awardCount, awardIcon, std::move(callback));
}

void KelvoManager::ShowRewardScreen(int currencyIndex, int count, std::function<void()> callback) {
  auto s = screens().Open<UI::RewardScreenController>(Prefab(gameSettings, &GameSettings::rewardScreenPrefab));
  if (s.controller) s.controller->ShowReward(currencyIndex, count, std::move(callback));
}

// Neither this nor ShowConfirmReview tests or sets isConfirmScreenShowing, so they are not held
// back by an open spin or skip confirmation.
void KelvoManager::ShowConfirmRate(std::function<void(bool)> callback) {
  auto s = screens().Open<UI::ConfirmCanvasController>(Prefab(gameSettings, &GameSettings::confirmRateScreenPrefab));
  // An empty callback is skipped rather than called: it would end the frame with an exception.
  if (s.controller) s.controller->Setup([callback = std::move(callback)](bool answer) { if (callback) callback(answer); });
}

void KelvoManager::ShowConfirmReview(std::function<void(bool)> callback) {
  auto s = screens().Open<UI::ConfirmCanvasController>(Prefab(gameSettings, &GameSettings::confirmReviewScreenPrefab));
  if (s.controller) s.controller->Setup([callback = std::move(callback)](bool answer) { if (callback) callback(answer); });
}

void KelvoManager::ShowMaskScreen(const std::optional<std::string>& localizedKey) {
  // While a mask is up, a second call changes nothing and the first text stays.
  if (maskController) return;
  auto s = screens().Open<UI::MaskController>(Prefab(gameSettings, &GameSettings::maskScreenPrefab));
  maskController = s.controller;
  if (maskController) maskController->ShowMask(localizedKey);
}

void KelvoManager::HideMaskScreen() {
  if (!maskController) return;
  engine::Destroy(maskController->gameObject());
  // Emptied by hand so that the next ShowMaskScreen is not refused on account of the old mask.
  maskController.reset();
}

void KelvoManager::RateUs() {
  // The REVIEW switch decides here, not RATE.
  if (!gameSettings || !gameSettings->IsSwitcherOn(SwitcherType::REVIEW)) return;
  ShowConfirmReview([](bool answer) {
    if (!answer) return;
    // The store manager is looked up when the answer comes, not when the question opens, so one
    // that is gone by then is skipped.
    if (auto* store = storeManager()) store->WriteReview();
  });
}

void KelvoManager::ScreenDismissed(engine::Object* obj) { screens_.Dismissed(obj); }

bool KelvoManager::hasTutorialShown() const {
  // Without a tutorial template this is false even when the preference holds 1.
  return gameSettings && gameSettings->tutorialScreenPrefab && engine::Prefs::GetInt(Constants::PREF_KEY_TUTORIAL_SHOWN, 0) == 1;
}

bool KelvoManager::hasDailyRewardClaimed() const {
  auto* save = gameSaveManager();
  return save && save->GetPlayerLog().hasClaimed();
}

bool KelvoManager::canNotifyDailyReward() {
  // Asking has a side effect: the first true answer sets the flag, and later calls find it set and
  // get false. An already claimed reward returns early and leaves the flag as it was.
  if (hasDailyRewardClaimed() || _hasDailyRewardNotified) return false;
  _hasDailyRewardNotified = true;
  return true;
}

// Currency index 1 serves as the wheel's keys, so the order of the currencies in the settings
// matters.
bool KelvoManager::hasNotifySpinWheelKeys() const { return gameSaveManager() && GetCurrency(1) > 0; }

bool KelvoManager::canNotifySpinWheel() {
  // With no keys the notice is not used up, so a later call can still return true once there are
  // some.
  if (!hasNotifySpinWheelKeys() || _hasSpinWheelNotified) return false;
  _hasSpinWheelNotified = true;
  return true;
}

}  // namespace Kelvora::Manager
