#pragma once
#include <string>
#include <vector>

#include "engine/reflect/Describe.h"

namespace Kelvora::Bridge {

/// Placements of one ad kind on one network, and the network's share of the weighted pick.
struct AdsIds {
  KV_RECORD(AdsIds)
  int weight = 0;
  std::vector<std::string> adsIds;
};

/// One ad network.
struct AdsData {
  KV_RECORD(AdsData)
  std::string key;
  std::string appid;
  AdsIds bannerAds;
  AdsIds interstitialAds;
  AdsIds rewardedVideoAds;
  AdsIds nativeAds;
  AdsIds splashAds;
};

/// The ads configuration: built in, stored, custom or remote.
struct AdsConfig {
  KV_RECORD(AdsConfig)
  int version = 0;
  std::vector<AdsData> adsDatas;
};

/// What the activity reports when an ad is dismissed.
struct AdsResult {
  KV_RECORD(AdsResult)
  bool clicked = false;
  bool rewarded = false;
};

}  // namespace Kelvora::Bridge
