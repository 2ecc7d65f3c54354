/*
 * Picks one of two text tables by language, loads it into a map and answers look-ups by key. Both
 * the table and the font are chosen through isChinese, so they follow the same setting. Parsing
 * errors are caught in LoadTable and logged.
 */
#include "localization/LocalizationManager.h"

#include "engine/base/Log.h"
#include "engine/content/Check.h"
#include "engine/json/Json.h"
#include "engine/platform/Device.h"
#include "localization/LocalizationData.h"

namespace Kelvora::Localization {

KV_DESCRIBE(LocalizationManager, "Kelvora.Localization.LocalizationManager", engine::Component) {
  type.Field("defaultyLanguage", &LocalizationManager::defaultyLanguage);
  type.Field("localizationChineseSimplified", &LocalizationManager::localizationChineseSimplified);
  type.Field("localizationOthers", &LocalizationManager::localizationOthers);
  type.Field("fontChinese", &LocalizationManager::fontChinese);
  type.Field("fontOthers", &LocalizationManager::fontOthers);
}

bool LocalizationManager::isChinese() const {
  switch (defaultyLanguage) {
    case Language::CHINESE: return true;
    // With no language chosen the device decides, and only Simplified Chinese counts as Chinese.
    case Language::NONE: return engine::Device::systemLanguage() == engine::SystemLanguage::ChineseSimplified;
    default: return false;
  }
}

std::shared_ptr<engine::Font> LocalizationManager::font() const { return isChinese() ? fontChinese : fontOthers; }

std::string LocalizationManager::GetLocalizedValue(const std::string& key) const {
  // Before a table is loaded, or when a key is missing from it, the key itself is shown.
  if (!isReady_) return key;
  auto it = localizedText.find(key);
  return it == localizedText.end() ? key : it->second;
}

std::map<std::string, std::string, std::less<>> LocalizationManager::ReadTable(std::string_view text, const std::string& source) {
  engine::Json j = engine::ParseJson(text, source);
  // The shape is checked before the codec runs, so a malformed table gets an error that shows the
  // expected form.
  if (!j.is_object() || !j.contains("items") || !j["items"].is_array())
    throw engine::ReadError(source + ": expected {\"items\": [{\"key\": \"...\", \"value\": \"...\"}, ...]}");
  LocalizationData data;
  engine::ReadContext ctx;
  ctx.source = source;
  engine::Codec<LocalizationData>::Read(data, j, ctx);
  std::map<std::string, std::string, std::less<>> table;
  for (auto& item : data.items)
    if (!table.emplace(item.key, item.value).second)
      throw engine::ReadError(source + ": the key \"" + item.key + "\" is there twice; keep one of them");
  return table;
}

void LocalizationManager::OnStart() { LoadTable(); }

void LocalizationManager::SetLanguage(Language language) {
  // The order matters: LoadTable chooses by the new language, and listeners must find the new
  // texts when the event reaches them.
  defaultyLanguage = language;
  LoadTable();
  LanguageChanged.Invoke();
}

void LocalizationManager::LoadTable() {
  const auto& asset = isChinese() ? localizationChineseSimplified : localizationOthers;
  // With no asset for the language, the texts already loaded stay in use.
  if (!asset) return;
  const std::string source = "localization table \"" + asset->name + "\"";
  try {
    // ReadTable builds a separate map, so a failure leaves the earlier texts and isReady_
    // unchanged.
    localizedText = ReadTable(asset->text, source);
    isReady_ = true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + " (texts will show their keys)");
  }
}

namespace {
// `kelvora check` reads the tables the way OnStart does.
const bool kTablesChecked = (engine::RegisterDataReader("localization/", &LocalizationManager::ReadTable), true);
}  // namespace

}  // namespace Kelvora::Localization
