/*
 * Holds the strings that name preferences, saved values and localized texts. The save formats take
 * indices: category 0 and level 3 give "level-0-3", and currency 1 gives "currency-1". Data
 * already stored is found by these exact strings, so changing a key or format leaves the old
 * entries unread.
 */
#pragma once
#include <string>

namespace Kelvora::Manager {

/// Preference keys, save-key formats and localization keys shared across the framework.
struct Constants {
  // Inline statics give the whole program one copy, so the header needs no separate definitions.
  static inline const std::string PREF_KEY_PLAY_TIMES = "PREF_KEY_PLAY_TIMES";
  static inline const std::string PREF_KEY_TUTORIAL_SHOWN = "PREF_KEY_TUTORIAL_SHOWN";
  static inline const std::string PREF_KEY_REVIEW_RECORD = "PREF_KEY_REVIEW_RECORD";
  /// {0} category index, {1} level index.
  static inline const std::string SAVE_FORMAT_LEVEL = "level-{0:d}-{1:d}";
  /// {0} currency index.
  static inline const std::string SAVE_FORMAT_CURRENCY = "currency-{0:d}";
  static inline const std::string LOCALIZATION_KEY_LEVEL_LABEL = "LOCALIZATION_KEY_LEVEL_LABEL";
  static inline const std::string LOCALIZATION_KEY_LEVEL_LABEL_WITHOUT_CATEGORY =
      "LOCALIZATION_KEY_LEVEL_LABEL_WITHOUT_CATEGORY";
  static inline const std::string LOCALIZATION_KEY_NO_VIDEO = "LOCALIZATION_KEY_NO_VIDEO";
  static inline const std::string LOCALIZATION_KEY_VIDEO_NOT_FINISH = "LOCALIZATION_KEY_VIDEO_NOT_FINISH";
  static inline const std::string LOCALIZATION_KEY_NOT_ENOUGH_COIN = "LOCALIZATION_KEY_NOT_ENOUGH_COIN";
  static inline const std::string LOCALIZATION_KEY_ALL_ITEM_UNLOCKED = "LOCALIZATION_KEY_ALL_ITEM_UNLOCKED";
};

}  // namespace Kelvora::Manager
