#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The languages a device can report.
enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
  Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, Italian,
  Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian, SerboCroatian,
  Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese, ChineseSimplified,
  ChineseTraditional, Hindi, Unknown
};

const char* ToString(SystemLanguage language);

/// What the game asks of the device it runs on.
class Device {
 public:
  /// A stable identifier of this installation: made once from the OS random generator and kept
  /// as "device-id" in the persistent data folder, unless set (--device-id, tests).
  /// One that cannot be used is kept aside as "device-id.unreadable" before a new one is made.
  static std::string deviceUniqueIdentifier();
  /// The identifier stored in `file`, surrounding white space left out. Only reads; throws
  /// (FileError, std::runtime_error) when there is none that can be used.
  static std::string ReadIdentifierFile(const std::filesystem::path& file);
  /// Where deviceUniqueIdentifier kept an unusable identifier file aside in the current data
  /// folder before making a new identifier; empty when it did not. Saves written before open
  /// with the identifier in it.
  static std::filesystem::path replacedIdentifierFile();
  static void SetDeviceId(std::string id);
  static void ClearDeviceId();

  /// From LANGUAGE, LC_ALL, LC_MESSAGES, LANG (the first set), unless set.
  static SystemLanguage systemLanguage();
  static void SetLanguage(SystemLanguage language);
  static void ClearLanguage();
  /// A locale or language tag ("zh_CN.UTF-8", "zh-Hant", "en") as a language; Unknown if none fits.
  static SystemLanguage ParseLanguage(std::string_view locale);
  /// The language the environment names, without any override.
  static SystemLanguage LanguageFromEnvironment();

  /// Screen size in pixels, as the front end reports it.
  static int screenWidth();
  static int screenHeight();
  static void SetScreenSize(int width, int height);

  /// Opens an http, https or market link with the system's opener (no shell involved); every link
  /// accepted is also recorded. Other schemes are refused and logged.
  static bool OpenURL(const std::string& url);
  static const std::vector<std::string>& openedUrls();
  static void ClearOpenedUrls();
  /// Whether OpenURL starts the system's opener (off under tests).
  static void SetLaunchUrls(bool launch);

  /// The front end's screenshot capture: writes a PNG to the path, returns whether it did.
  using ScreenshotHook = std::function<bool(const std::string& path)>;
  static void SetScreenshotHook(ScreenshotHook hook);
  /// False when no front end captures.
  static bool CaptureScreenshot(const std::string& path);

  /// Back to the defaults: no overrides, nothing recorded, 1280 x 720, links launched.
  static void Reset();

  static constexpr const char* kDeviceIdFile = "device-id";
};

}  // namespace engine
