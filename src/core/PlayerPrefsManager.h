#pragma once
#include <string>

#include "core/Singleton.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Utils {

/// The preference store for games built on the framework: every Set writes through to disk at once.
class PlayerPrefsManager : public Singleton<PlayerPrefsManager> {
  KV_COMPONENT(PlayerPrefsManager)
 public:
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  void SetFloat(const std::string& key, float value);
  /// The stored value, or `defaultValue` when the key is absent.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
};

}  // namespace Kelvora::Utils
