/*
 * Registers the fields of the ads records by name, which is how AdsManager turns the configuration
 * into JSON and back, and reads the activity's ad result.
 */
#include "services/AdsConfig.h"

namespace Kelvora::Bridge {

// The names serve as JSON keys, so a renamed one would no longer match configuration texts already
// stored on devices.
KV_DESCRIBE_RECORD(AdsIds, "Kelvora.Bridge.AdsIds") {
  type.Field("weight", &AdsIds::weight);
  type.Field("adsIds", &AdsIds::adsIds);
}

KV_DESCRIBE_RECORD(AdsData, "Kelvora.Bridge.AdsData") {
  type.Field("key", &AdsData::key);
  type.Field("appid", &AdsData::appid);
  type.Field("bannerAds", &AdsData::bannerAds);
  type.Field("interstitialAds", &AdsData::interstitialAds);
  type.Field("rewardedVideoAds", &AdsData::rewardedVideoAds);
  type.Field("nativeAds", &AdsData::nativeAds);
  type.Field("splashAds", &AdsData::splashAds);
}

KV_DESCRIBE_RECORD(AdsConfig, "Kelvora.Bridge.AdsConfig") {
  // CheckUpdateConfig compares this: only a higher number replaces the configuration in force.
  type.Field("version", &AdsConfig::version);
  type.Field("adsDatas", &AdsConfig::adsDatas);
}

KV_DESCRIBE_RECORD(AdsResult, "Kelvora.Bridge.AdsResult") {
  type.Field("clicked", &AdsResult::clicked);
  type.Field("rewarded", &AdsResult::rewarded);
}

}  // namespace Kelvora::Bridge
