#pragma once
#include "engine/platform/Activity.h"

namespace Kelvora::Utils {

struct KelvoUtils {
  /// The app's current activity, looked up afresh; none where there is none.
  static engine::ActivityObject* GetActivityObject() { return engine::ActivityBridge::Current(); }
};

}  // namespace Kelvora::Utils
