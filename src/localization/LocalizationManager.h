#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/Font.h"
#include "engine/content/TextAsset.h"
#include "engine/base/Event.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Localization {

/// Picks the language once, when it first runs (Simplified Chinese, or English for every other
/// device language), loads that language's table and answers lookups by key.
class LocalizationManager : public engine::Component {
  KV_COMPONENT(LocalizationManager)
 public:
  enum class Language : int32_t { NONE = 0, ENGLISH = 1, CHINESE = 2 };

  /// A forced language, or NONE to follow the device.
  Language defaultyLanguage = Language::NONE;
  std::shared_ptr<engine::TextAsset> localizationChineseSimplified;
  /// The table for every language but Chinese.
  std::shared_ptr<engine::TextAsset> localizationOthers;
  std::shared_ptr<engine::Font> fontChinese;
  std::shared_ptr<engine::Font> fontOthers;

  /// CHINESE, or NONE on a device set to Simplified Chinese. Read anew each time.
  bool isChinese() const;
  /// The font for the language by the same rule.
  std::shared_ptr<engine::Font> font() const;
  /// False until a table has loaded.
  bool isReady() const { return isReady_; }
  /// The table's text for `key`; the key itself before the table is ready or when it lacks the key.
  std::string GetLocalizedValue(const std::string& key) const;

  void OnStart() override;

  /// Switches the language while the game runs: forces `language`, loads its table and raises
  /// LanguageChanged. Not kept for the next launch.
  void SetLanguage(Language language);
  /// Raised after SetLanguage has loaded the new table.
  static inline engine::Event<> LanguageChanged;

  /// A table's text ({"items": [{"key": ..., "value": ...}, ...]}) as key to text; throws
  /// engine::ReadError naming `source` when the game cannot use it.
  static std::map<std::string, std::string, std::less<>> ReadTable(std::string_view text, const std::string& source);

 private:
  void LoadTable();
  bool isReady_ = false;
  std::map<std::string, std::string, std::less<>> localizedText;
};

}  // namespace Kelvora::Localization

template <>
struct engine::EnumNames<Kelvora::Localization::LocalizationManager::Language> {
  static constexpr const char* const list[] = {"NONE", "ENGLISH", "CHINESE", nullptr};
  static constexpr const char* const* names = list;
};
