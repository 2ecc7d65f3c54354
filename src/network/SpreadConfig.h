#pragma once
#include <string>

#include "engine/reflect/Describe.h"

namespace Kelvora::Spread {

/// This game's store identity and page links.
struct MarketInfo {
  KV_RECORD(MarketInfo)
  std::string marketId;
  std::string marketPackage;
  std::string marketUrl;
  std::string marketWebUrl;
};

/// The promoted app: names, pictures (built-in name or URL), links and sequence step.
struct SpreadConfig {
  KV_RECORD(SpreadConfig)
  std::string zhName;
  std::string enName;
  std::string appId;
  std::string iconUrl;
  std::string converZhUrl;
  std::string converEnUrl;
  std::string marketUrl;
  std::string marketWebUrl;
  int step = 0;
};

}  // namespace Kelvora::Spread
