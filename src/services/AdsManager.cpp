/*
 * Chooses an ad network by weight and drives the platform activity through named calls. OnStart
 * settles the configuration, from custom settings or from the stored or built-in one with a
 * possible update from the server. Showing a rewarded video stores one callback and clears the
 * flags; later messages from the activity set the flags, and the dismissal message hands the
 * outcome to the callback through Complete. The reward message therefore has to arrive before the
 * dismissal.
 */
#include "services/AdsManager.h"

#include <cstdint>
#include <limits>

#include "core/KelvoManager.h"
#include "core/KelvoUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/json/Json.h"
#include "engine/platform/Prefs.h"
#include "network/WebRequest.h"
#include "services/AnalyticsManager.h"

namespace Kelvora::Bridge {

KV_DESCRIBE(AdsManager, "Kelvora.Bridge.AdsManager", engine::Component) {
  // The activity's messages find these operations by their text names, so the names must match
  // what it sends.
  type.Op("OnRewardedVideoAdDidRewardUser", &AdsManager::OnRewardedVideoAdDidRewardUser);
  type.Op("OnRewardedVideoAdClicked", &AdsManager::OnRewardedVideoAdClicked);
  type.Op("OnRewardedVideoAdDismissed", &AdsManager::OnRewardedVideoAdDismissed);
  type.Op("OnInterstitialAdClicked", &AdsManager::OnInterstitialAdClicked);
  type.Op("OnInterstitialAdDismissed", &AdsManager::OnInterstitialAdDismissed);
  type.Op("OnInterstitialDidFailToPresentScreen", &AdsManager::OnInterstitialDidFailToPresentScreen);
  type.Op("OnAdsDismissed", &AdsManager::OnAdsDismissed);
  type.Op("Refresh", &AdsManager::Refresh);
}

using Manager::KelvoManager;
using Utils::KelvoUtils;

void AdsManager::OnStart() {
  // Custom settings replace every other source: neither the stored text nor the server's answer
  // can override them.
  if (auto custom = KelvoManager::customSettings()) {
    adsConfig = custom->adsConfig;
    engine::Log::Info("custom adsconfig's version is " + std::to_string(adsConfig.version));
    return;
  }
  LoadLocalConfig();
  // The local configuration has to be loaded first: the server's answer is compared with its
  // version, and it is what the activity gets when the answer is missing or empty.
  CheckUpdateConfig([this] { InitAds(); });
}

void AdsManager::LoadLocalConfig() {
  const std::string stored = engine::Prefs::GetString(PLAYER_PREF_ADS_CONFIG_KEY);
  if (!stored.empty()) {
    try {
      // A failed parse throws before the assignment, so adsConfig is untouched and control goes on
      // to the built-in configuration.
      adsConfig = engine::FromJson<AdsConfig>(stored, PLAYER_PREF_ADS_CONFIG_KEY);
      return;
    } catch (const std::exception& e) {
      // A damaged stored text must not leave the game without ads until a newer version comes.
      engine::Log::Error(std::string("the stored ads configuration could not be read, the built-in one is used: ") +
                         e.what());
    }
  }
  auto* manager = KelvoManager::instance();
  // With no built-in configuration either, adsConfig stays as it was; at first start that means no
  // networks, and no video is ever reported ready.
  if (const AdsConfig* builtIn = manager ? manager->adsConfig() : nullptr) adsConfig = *builtIn;
}

void AdsManager::InitAds() {
  if (auto* activity = KelvoUtils::GetActivityObject()) activity->Call("initAds", {engine::ToJson(adsConfig)});
}

void AdsManager::CheckUpdateConfig(std::function<void()> completion) {
  auto* manager = KelvoManager::instance();
  if (!manager) {
    completion();
    return;
  }
  // With game id "7" and no channel the query is "appid=7&platform=android"; an empty channel is
  // left out altogether.
  std::string query = "appid=" + manager->gameId().value_or("") + "&platform=android";
  const std::string channel = manager->adsChannel().value_or("");
  if (!channel.empty()) query += "&channel=" + channel;
  Utils::WebRequest* web = KelvoManager::webRequest();
  const std::string url = manager->adsHostUrl();
  // No endpoint (no localization yet): the query alone would be read as a local file name.
  if (!web || url.empty()) {
    completion();
    return;
  }
  engine::Ref<AdsManager> self(this);
  web->HttpGet(url, query, [self, completion](const engine::HttpResponse* response) {
    // The completion given by OnStart holds a bare this, so the test must come before completion
    // runs and not just before adsConfig is used.
    if (!self) return;
    if (response && !response->text().empty()) {
      const std::string text(response->text());
      // Parsed into a separate record, so that neither a failed parse nor an older version
      // disturbs the configuration in force.
      AdsConfig remote;
      try {
        remote = engine::FromJson<AdsConfig>(text, "the ads-configuration answer");
      } catch (const std::exception& e) {
        // An error page: keep what is in force and do not hand the activity anything this run.
        engine::Log::Error(std::string("the ads-configuration answer is not an ads configuration: ") + e.what());
        return;
      }
      // With version 3 in force, an answer of 2 or 3 is ignored and 4 is taken. The raw text is
      // stored because LoadLocalConfig parses it again on the next start.
      if (remote.version > self->adsConfig.version) {
        engine::Prefs::SetString(PLAYER_PREF_ADS_CONFIG_KEY, text);
        self->adsConfig = std::move(remote);
      }
    }
    completion();
  });
}

bool AdsManager::IsRewardedVideoAdReady(int index) {
  auto* activity = KelvoUtils::GetActivityObject();
  if (!activity) return false;
  for (const AdsData& data : adsConfig.adsDatas)
    if (activity->CallBool("isRewardedVideoAdReady", {data.key, index})) return true;
  return false;
}

void AdsManager::ShowRewardedVideoAd(Callback onDone, int index) {
  // Leaves before the callback is stored, so a refused request does not displace one that is still
  // waiting.
  if (!IsRewardedVideoAdReady(index)) return;
  callback = std::move(onDone);
  // Flags left from the previous ad would count for this one: an old rewardPlayer would reward a
  // video closed early.
  rewardPlayer = false;
  adsClicked = false;
  OnAdsShow("RewardedVideo");
  auto* activity = KelvoUtils::GetActivityObject();
  if (!activity) return;
  std::vector<AdsIds> candidates;
  // Candidates hold ready networks only, so their positions differ from those in adsDatas; this
  // list maps them back. With networks 0 and 2 ready, a pick of 1 means networks[1], which is 2.
  std::vector<size_t> networks;
  for (size_t i = 0; i < adsConfig.adsDatas.size(); ++i) {
    const AdsData& data = adsConfig.adsDatas[i];
    if (!activity->CallBool("isRewardedVideoAdReady", {data.key, index})) continue;
    candidates.push_back(data.rewardedVideoAds);
    networks.push_back(i);
  }
  const int picked = GetAdsByWeight(candidates);
  if (picked < 0) return;
  activity->Call("showRewardedVideoAd", {adsConfig.adsDatas[networks[static_cast<size_t>(picked)]].key, index});
}

void AdsManager::ShowBannerAd(int index) {
  if (IsBannerAdShown()) return;
  std::vector<AdsIds> candidates;
  candidates.reserve(adsConfig.adsDatas.size());
  // Every network is entered, ready or not, so here the pick is directly a position in adsDatas.
  for (const AdsData& data : adsConfig.adsDatas) candidates.push_back(data.bannerAds);
  const int picked = GetAdsByWeight(candidates);
  OnAdsShow("Banner");
  auto* activity = KelvoUtils::GetActivityObject();
  if (!activity || picked < 0) return;
  activity->Call("showBannerAd", {adsConfig.adsDatas[static_cast<size_t>(picked)].key, index});
}

void AdsManager::HideBannerAd() {
  if (auto* activity = KelvoUtils::GetActivityObject()) activity->Call("hideBannerAd");
}

bool AdsManager::IsBannerAdShown() {
  auto* activity = KelvoUtils::GetActivityObject();
  return activity && activity->CallBool("isBannerAdShown");
}

void AdsManager::HideNativeAd(int index) {
  if (auto* activity = KelvoUtils::GetActivityObject()) activity->Call("hideNativeAd", {std::string(), index});
}

// Draws a number below the total weight and walks the running sum until it passes the draw.
// Weights 1, 3 and 6 total 10: a draw of 0 takes the first entry, 1 to 3 the second, 4 to 9 the
// third. Entries without placements are skipped in both loops, or the sum and the total would
// disagree. An empty list or all-zero weights give -1.
int AdsManager::GetAdsByWeight(const std::vector<AdsIds>& list) {
  // Weights come from the remote configuration: summed in 64 bits so large ones cannot overflow.
  int64_t total = 0;
  for (const AdsIds& ids : list)
    if (!ids.adsIds.empty()) total += ids.weight;
  int64_t r = 0;
  // Above int range a 32-bit draw is scaled instead: draw times total, divided by 2^32. A draw of
  // 2^31 with a total of 4,000,000,000 gives 2,000,000,000. The product is taken in 128 bits
  // because it can outgrow 64.
  if (total > std::numeric_limits<int>::max())
    r = static_cast<int64_t>((static_cast<unsigned __int128>(engine::Random::NextUInt()) * static_cast<uint64_t>(total)) >> 32);
  else if (total > 0)
    r = engine::Random::Range(0, static_cast<int>(total));
  int64_t sum = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].adsIds.empty()) continue;
    sum += list[i].weight;
    if (r < sum) return static_cast<int>(i);
  }
  return -1;
}

void AdsManager::Complete(bool value) {
  Callback pending = std::move(callback);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly; a repeated
  // dismissal then finds nothing to call.
  callback = nullptr;
  if (pending) pending(value);
}

// A video closed before the reward message came still has rewardPlayer false, and the callback
// gets false.
void AdsManager::OnRewardedVideoAdDismissed(std::string) { Complete(rewardPlayer); }

void AdsManager::OnInterstitialAdDismissed(std::string) { Complete(adsClicked); }

void AdsManager::OnInterstitialDidFailToPresentScreen(std::string) {
  engine::Log::Error("the interstitial ad failed to present");
  Complete(false);
}

void AdsManager::OnAdsDismissed(std::string result) {
  engine::Log::Info("Callback from iOS ... " + result);
  // This report carries the reward in its own text, so rewardPlayer is not consulted.
  AdsResult parsed;
  try {
    parsed = engine::FromJson<AdsResult>(result, "OnAdsDismissed");
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("OnAdsDismissed: the result is not an ads result: ") + e.what());
    return;
  }
  // A repeated report finds no callback and is not counted in analytics a second time.
  if (!callback) return;
  if (parsed.rewarded) OnRewardedVideoResult(true);
  Complete(parsed.rewarded);
}

void AdsManager::Refresh() {
  if (auto* activity = KelvoUtils::GetActivityObject()) activity->Call("refresh", {engine::ToJson(adsConfig)});
}

void AdsManager::OnAdsShow(const std::string& type) {
  if (auto* analytics = KelvoManager::analyticsManager()) analytics->CustomEvent("adsShow", {{"adType", type}});
}

void AdsManager::OnRewardedVideoResult(bool rewarded) {
  if (auto* analytics = KelvoManager::analyticsManager())
    analytics->CustomEvent("rewardedVideoResult", {{"rewardedVideoResult", rewarded ? "true" : "false"}});
}

}  // namespace Kelvora::Bridge
