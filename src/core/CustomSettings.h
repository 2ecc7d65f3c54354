#pragma once
#include <memory>
#include <string>

#include "services/AdsConfig.h"

namespace Kelvora::Manager {

/// The optional "settings.json" among the packaged streaming assets: its ads configuration
/// replaces the built-in one.
struct CustomSettings {
  KV_RECORD(CustomSettings)
  static inline const std::string settingsFile = "settings.json";
  /// The last one read; none until a read succeeds.
  static inline std::shared_ptr<CustomSettings> customSettings;

  Bridge::AdsConfig adsConfig;

  /// Starts reading the file through the central manager's web request; without one, nothing.
  static void ReadSettings();
  /// Parses an answer: empty text does nothing, invalid text is logged and keeps the earlier one.
  static void Accept(std::string_view text);
};

}  // namespace Kelvora::Manager
