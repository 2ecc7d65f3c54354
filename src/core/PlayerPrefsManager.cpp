/*
 * Forwards typed preference reads and writes to the engine's Prefs store, with no copy kept in the
 * component. Each setter stores its value before asking for the save, so the save covers the new
 * value; getters only read.
 */
#include "core/PlayerPrefsManager.h"

#include "engine/platform/Prefs.h"

namespace Kelvora::Utils {

using engine::Prefs;

KV_DESCRIBE(PlayerPrefsManager, "Kelvora.Utils.PlayerPrefsManager", engine::Component) {}

// Saving is per call: setting three keys in a row asks for three saves.
void PlayerPrefsManager::SetInt(const std::string& key, int value) {
  Prefs::SetInt(key, value);
  Prefs::SaveOrKeep();
}

void PlayerPrefsManager::SetString(const std::string& key, const std::string& value) {
  Prefs::SetString(key, value);
  Prefs::SaveOrKeep();
}

void PlayerPrefsManager::SetFloat(const std::string& key, float value) {
  Prefs::SetFloat(key, value);
  Prefs::SaveOrKeep();
}

int PlayerPrefsManager::GetInt(const std::string& key, int defaultValue) const { return Prefs::GetInt(key, defaultValue); }

std::string PlayerPrefsManager::GetString(const std::string& key, const std::string& defaultValue) const {
  return Prefs::GetString(key, defaultValue);
}

float PlayerPrefsManager::GetFloat(const std::string& key, float defaultValue) const {
  return Prefs::GetFloat(key, defaultValue);
}

}  // namespace Kelvora::Utils
