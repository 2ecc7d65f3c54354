/*
 * Binds field names to members for the two promotion records. SpreadManager reads SpreadConfig
 * from JSON, both received and stored, so a renamed field would no longer match texts already kept
 * in the preferences.
 */
#include "network/SpreadConfig.h"

namespace Kelvora::Spread {

KV_DESCRIBE_RECORD(MarketInfo, "Kelvora.Spread.MarketInfo") {
  type.Field("marketId", &MarketInfo::marketId);
  type.Field("marketPackage", &MarketInfo::marketPackage);
  type.Field("marketUrl", &MarketInfo::marketUrl);
  type.Field("marketWebUrl", &MarketInfo::marketWebUrl);
}

KV_DESCRIBE_RECORD(SpreadConfig, "Kelvora.Spread.SpreadConfig") {
  type.Field("zhName", &SpreadConfig::zhName);
  type.Field("enName", &SpreadConfig::enName);
  type.Field("appId", &SpreadConfig::appId);
  type.Field("iconUrl", &SpreadConfig::iconUrl);
  type.Field("converZhUrl", &SpreadConfig::converZhUrl);
  type.Field("converEnUrl", &SpreadConfig::converEnUrl);
  type.Field("marketUrl", &SpreadConfig::marketUrl);
  type.Field("marketWebUrl", &SpreadConfig::marketWebUrl);
  // At 0, the default, SpreadManager asks for no following app.
  type.Field("step", &SpreadConfig::step);
}

}  // namespace Kelvora::Spread
