#pragma once
#include "widgets/NotableMarker.h"

namespace Kelvora::UI {

/// Marks the daily reward while today's has not been claimed (whether or not the feature is on).
class NotableMarkerDailyReward : public NotableMarker {
  KV_COMPONENT(NotableMarkerDailyReward)
 public:
  bool notable() const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDailyRewardClaimed(int index);
};

}  // namespace Kelvora::UI
