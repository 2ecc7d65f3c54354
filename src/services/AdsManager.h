#pragma once
// Picks the ad network for each ad and asks the app's activity to show it. The activity reports
// back by messages to the object named "AdsManager", on which the central manager puts this.
//
//   if (auto* ads = KelvoManager::adsManager(); ads && ads->IsRewardedVideoAdReady(0))
//     ads->ShowRewardedVideoAd([](bool rewarded) { ... }, 0);
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"
#include "services/AdsConfig.h"

namespace Kelvora::Bridge {

class AdsManager : public engine::Component {
  KV_COMPONENT(AdsManager)
 public:
  /// The completion of an ad: true when it was rewarded (or, for interstitials, clicked).
  using Callback = std::function<void(bool)>;

  /// The preference key of the raw text of the last remote configuration taken.
  static inline const std::string PLAYER_PREF_ADS_CONFIG_KEY = "PLAYER_PREF_ADS_CONFIG_KEY";

  /// The completion of the ad on screen; one at a time.
  Callback callback;
  /// The configuration in force.
  AdsConfig adsConfig;
  /// The activity reported the reward for the video on screen.
  bool rewardPlayer = false;
  /// The activity reported a click on the ad on screen.
  bool adsClicked = false;

  /// Whether any network can show a rewarded video now; false without the activity.
  bool IsRewardedVideoAdReady(int index = 0);
  /// Shows a rewarded video from a ready network. `callback` gets whether the reward came before
  /// the dismissal; it is never called when no video is ready (test IsRewardedVideoAdReady first).
  void ShowRewardedVideoAd(Callback callback, int index = 0);
  /// Does nothing while a banner is shown.
  void ShowBannerAd(int index = 0);
  void HideBannerAd();
  bool IsBannerAdShown();
  void HideNativeAd(int index = 0);
  bool IsInterstitialAdReady(int = 0) const { return false; }
  /// Interstitials are not served: returns at once and never calls `callback`.
  void ShowInterstitialAd(Callback, int = 0) {}
  void ShowNativeAd(int = 0) {}

  /// The position in `list` of a weighted random pick among the entries with placements, or -1.
  static int GetAdsByWeight(const std::vector<AdsIds>& list);

  /// Asks the ads-configuration endpoint for a newer configuration, then runs `completion`
  /// (not run when the answer is not JSON).
  void CheckUpdateConfig(std::function<void()> completion);

  // The activity's reports, by name on the object "AdsManager".
  void OnRewardedVideoAdDidRewardUser(std::string) { rewardPlayer = true; }
  void OnRewardedVideoAdClicked(std::string) { adsClicked = true; }
  void OnRewardedVideoAdDismissed(std::string);
  void OnInterstitialAdClicked(std::string) { adsClicked = true; }
  void OnInterstitialAdDismissed(std::string);
  void OnInterstitialDidFailToPresentScreen(std::string);
  /// `result` is an AdsResult as JSON.
  void OnAdsDismissed(std::string result);
  /// Hands the configuration in force to the activity again.
  void Refresh();

  void OnStart() override;

 private:
  void LoadLocalConfig();
  void InitAds();
  /// Clears `callback` before calling it, so that the call may start the next ad.
  void Complete(bool value);
  void OnAdsShow(const std::string& type);
  void OnRewardedVideoResult(bool rewarded);
};

}  // namespace Kelvora::Bridge
