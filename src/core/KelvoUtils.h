#pragma once
#include <optional>
#include <string>

#include "engine/platform/Activity.h"

namespace Kelvora::Utils {

struct KelvoUtils {
  /// The app's current activity, looked up afresh; none where there is none.
  static engine::ActivityObject* GetActivityObject() { return engine::ActivityBridge::Current(); }

  /// The user agent of the blocking POST.
  static inline const std::string httpPostUserAgent =
      "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.2; .NET CLR 1.1.4322; .NET CLR 2.0.50727)";
  static constexpr long httpPostTimeoutMs = 5000;

  /// Posts `data` as a form body, blocking the caller for the whole exchange (at most 5 s), and
  /// returns the reply's text. `data` goes out as ASCII: every other character becomes "?".
  /// Any failure, an error status included, logs one line and gives none.
  static std::optional<std::string> HttpPost(const std::string& url, const std::string& data);
};

}  // namespace Kelvora::Utils
