#pragma once
#include <functional>
#include <memory>

#include "engine/base/Texture.h"

namespace Kelvora::UI {

/// How the reward screens ask for the screens the central manager opens (the daily reward, the
/// spin wheel, the reward screen in its two forms). The manager installs its operations here; an
/// empty slot drops the request.
struct RewardRequests {
  using Callback = std::function<void()>;
  static inline std::function<void(Callback)> showDailyReward;
  static inline std::function<void(Callback)> showSpinWheel;
  static inline std::function<void(std::shared_ptr<engine::Sprite> icon, int count, Callback)> showItemReward;
  static inline std::function<void(int currencyIndex, int count, Callback)> showCurrencyReward;

  static void ShowDailyReward(Callback callback) {
    if (showDailyReward) showDailyReward(std::move(callback));
  }
  static void ShowSpinWheel(Callback callback) {
    if (showSpinWheel) showSpinWheel(std::move(callback));
  }
  static void ShowRewardScreen(std::shared_ptr<engine::Sprite> icon, int count, Callback callback) {
    if (showItemReward) showItemReward(std::move(icon), count, std::move(callback));
  }
  static void ShowRewardScreen(int currencyIndex, int count, Callback callback) {
    if (showCurrencyReward) showCurrencyReward(currencyIndex, count, std::move(callback));
  }
  static void Clear() {
    showDailyReward = nullptr;
    showSpinWheel = nullptr;
    showItemReward = nullptr;
    showCurrencyReward = nullptr;
  }
};

}  // namespace Kelvora::UI
