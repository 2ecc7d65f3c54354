/*
 * Answers what the game asks about its device from one process-wide State, holding overrides, the
 * cached identifier, screen size, recorded links and the screenshot hook. Setters write there, and
 * getters prefer an override to what the system says. The identifier takes the longest path:
 * override, then cache, then the file in the data folder, then a new one stored in that file.
 * Links pass a scheme check, are recorded, and then go to a child process. Reset replaces the
 * whole State with its defaults.
 */
#include "engine/platform/Device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"

// POSIX leaves this declaration to the program; OpenURL passes it on as the child's environment.
extern char** environ;

namespace engine {

namespace fs = std::filesystem;

namespace {
// An empty optional means no override, which differs from an override that is itself an empty
// string or Unknown.
struct State {
  std::optional<std::string> deviceId;
  fs::path idFolder;  // where the cached id below came from
  std::string cachedId;
  bool idStored = false;  // cachedId is in its file
  fs::path keptAside;  // where the unusable identifier file found with it was kept
  std::optional<SystemLanguage> language;
  int width = 1280, height = 720;
  std::vector<std::string> opened;
  bool launch = true;
  Device::ScreenshotHook screenshot;
};
// Built on first use, so it is ready even for calls made during static initialisation.
State& S() {
  static State s;
  return s;
}

// Indexed by the enum's value, and ParseLanguage casts an index back, so the order must match
// SystemLanguage exactly: Afrikaans is 0, English 10, Unknown 43.
const char* const kNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
    "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian",
    "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian",
    "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish",
    "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Hindi", "Unknown"};

struct Code {
  const char* code;
  SystemLanguage language;
};
// Codes must be lower case, as ParseLanguage lowers its input. Several may share a language, such
// as "iw" and "he". Chinese is left out because script and region settle it before this table is
// searched.
const Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},    {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},  {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},    {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},    {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic}, {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},   {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian}, {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},   {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},   {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese}, {"hi", SystemLanguage::Hindi},
};

// Writes 16 random bytes as 32 hex digits, high half first: 0xA7 becomes "a7". The result passes
// PlausibleId when read back.
std::string NewId() {
  static const char* hex = "0123456789abcdef";
  std::string id;
  for (uint8_t b : Crypto::RandomBytes(16)) {
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An id read back from the file: printable ASCII without spaces, of a sane length.
bool PlausibleId(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  // Bytes from 128 up fail either way: negative where char is signed, above 126 where it is not.
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
}

// The first free name beside `file` for keeping it aside: an older one may hold another key.
fs::path AsideName(const fs::path& file) {
  fs::path aside = file;
  aside += ".unreadable";
  // Tries ".unreadable", then ".unreadable.2" and so on; the search ends at ".unreadable.99".
  for (int n = 2; Files::Exists(aside) && n < 100; ++n) {
    aside = file;
    aside += ".unreadable." + std::to_string(n);
  }
  return aside;
}

// Saves are written with the identifier: one that is not stored would leave them unreadable at
// the next start, so storing is tried again until it works.
// Empty when stored, else why not.
std::string StoreId(const fs::path& file, const std::string& id) {
  try {
    // The newline is for people and tools reading the file; ReadIdentifierFile trims it again.
    Files::WriteAllText(file, id + "\n");
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Returns the file's identifier, or a new one when the file is missing or unusable. keptAside ends
// up non-empty only when an unusable file was moved away.
std::string LoadOrMakeId(const fs::path& folder, fs::path& keptAside) {
  fs::path file = folder / Device::kDeviceIdFile;
  keptAside.clear();
  if (Files::Exists(file)) {
    try {
      return Device::ReadIdentifierFile(file);
    } catch (const std::exception& e) {
      // Saves written with the old identifier open only with it: it is kept before a new one is
      // made, and if it cannot be kept the new one is not stored over it.
      try {
        keptAside = AsideName(file);
        Files::MoveAside(file, keptAside);
        Log::Error(std::string(e.what()) + "; it was kept as \"" + keptAside.string() + "\", making a new identifier");
      } catch (const std::exception& moveError) {
        keptAside.clear();
        Log::Error(std::string(e.what()) + "; it could not be kept aside (" + moveError.what() +
                   "), so a new identifier is used for this run only");
        return NewId();
      }
    }
  }
  std::string id = NewId();
  if (std::string why = StoreId(file, id); !why.empty())
    Log::Error("device identifier not stored (" + why + "); it is stored before the next use that can");
  return id;
}

bool AllowedScheme(const std::string& url) {
  std::string lower = Lower(url.substr(0, std::min<size_t>(url.size(), 10)));
  for (const char* scheme : {"http://", "https://", "market://"})
    if (lower.rfind(scheme, 0) == 0) return true;
  return false;
}
}  // namespace

const char* ToString(SystemLanguage language) {
  auto i = static_cast<size_t>(language);
  // A number outside the enum gives "Unknown" instead of reading past the table.
  return i < std::size(kNames) ? kNames[i] : "Unknown";
}

std::string Device::deviceUniqueIdentifier() {
  auto& s = S();
  if (s.deviceId) return *s.deviceId;
  fs::path folder = Paths::persistentDataPath();
  // The cache belongs to one folder: when the data path changes, the identifier of the new folder
  // is loaded or made.
  if (s.cachedId.empty() || s.idFolder != folder) {
    s.cachedId = LoadOrMakeId(folder, s.keptAside);
    s.idFolder = folder;
    // Asks whether a file exists, not whether it holds this identifier. An unusable file that
    // could not be moved aside therefore counts as stored, which keeps the retry below from
    // writing over it.
    s.idStored = Files::Exists(folder / kDeviceIdFile);
  } else if (!s.idStored && !Files::Exists(folder / kDeviceIdFile)) {
    // Repeats a failed store on later calls, but only while no file is there, so one that has
    // appeared since is left alone.
    s.idStored = StoreId(folder / kDeviceIdFile, s.cachedId).empty();
  }
  return s.cachedId;
}

std::string Device::ReadIdentifierFile(const fs::path& file) {
  std::string id = Files::ReadAllText(file);
  // An editor's newline or a stray tab around it is not part of the identifier.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!id.empty() && space(id.back())) id.pop_back();
  id.erase(id.begin(), std::find_if_not(id.begin(), id.end(), space));
  // White space inside survives the trimming and is refused here: " ab cd" becomes "ab cd" and
  // throws.
  if (!PlausibleId(id))
    throw std::runtime_error("device identifier file \"" + file.string() +
                             "\" is damaged (not 1 to 128 printable characters without spaces)");
  return id;
}

std::filesystem::path Device::replacedIdentifierFile() {
  auto& s = S();
  // Answers only for the folder the cached identifier came from. It loads nothing itself, so it
  // stays empty until deviceUniqueIdentifier has run for the current folder, and while an override
  // is set.
  return !s.deviceId && s.idFolder == Paths::persistentDataPath() ? s.keptAside : fs::path();
}

// Leaves the cached identifier alone, so clearing the override brings that one back.
void Device::SetDeviceId(std::string id) { S().deviceId = std::move(id); }
void Device::ClearDeviceId() { S().deviceId.reset(); }

// Goes from special cases to general ones: the C locale, Chinese by script and region, the code
// table, then full English names.
SystemLanguage Device::ParseLanguage(std::string_view locale) {
  std::string s = Lower(locale);
  s = s.substr(0, s.find_first_of(".@"));  // drop the codeset and modifier
  std::vector<std::string> parts;
  size_t start = 0;
  // "zh_CN.UTF-8" is "zh_cn" by now and splits into "zh" and "cn". Because of <=, an empty string
  // still gives one empty part, which comes out as Unknown.
  while (start <= s.size()) {
    size_t end = s.find_first_of("-_", start);
    if (end == std::string::npos) end = s.size();
    parts.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty() || parts[0].empty()) return SystemLanguage::Unknown;
  // The C and POSIX locales use English messages; "C.UTF-8" also gets here, its codeset already
  // dropped.
  if (parts[0] == "c" || parts[0] == "posix") return SystemLanguage::English;
  if (parts[0] == "zh" || parts[0] == "chinese") {
    // A script subtag decides before a region.
    for (size_t i = 1; i < parts.size(); ++i) {
      if (parts[i] == "hans") return SystemLanguage::ChineseSimplified;
      if (parts[i] == "hant") return SystemLanguage::ChineseTraditional;
    }
    // Reached only without a script: "zh_HK" is Traditional, while plain "zh" or an unlisted
    // region stays Chinese.
    for (size_t i = 1; i < parts.size(); ++i) {
      if (parts[i] == "cn" || parts[i] == "sg") return SystemLanguage::ChineseSimplified;
      if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
  }
  for (const Code& c : kCodes)
    if (parts[0] == c.code) return c.language;
  // Full names match in any case: "German" is found at index 15, the value of
  // SystemLanguage::German.
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (parts[0] == Lower(kNames[i])) return static_cast<SystemLanguage>(i);
  return SystemLanguage::Unknown;
}

SystemLanguage Device::LanguageFromEnvironment() {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    std::string_view v(value);
    std::string_view first = v.substr(0, v.find(':'));  // LANGUAGE is a list by preference
    // A list starting with a colon names no first choice, so the next variable is asked.
    if (first.empty()) continue;
    // The first variable with an entry decides, even when it parses to Unknown: LANGUAGE "de:en"
    // gives German, and "en" is not tried.
    return ParseLanguage(first);
  }
  return SystemLanguage::Unknown;
}

SystemLanguage Device::systemLanguage() { return S().language ? *S().language : LanguageFromEnvironment(); }
void Device::SetLanguage(SystemLanguage language) { S().language = language; }
void Device::ClearLanguage() { S().language.reset(); }

int Device::screenWidth() { return S().width; }
int Device::screenHeight() { return S().height; }
void Device::SetScreenSize(int width, int height) {
  S().width = width;
  S().height = height;
}

bool Device::OpenURL(const std::string& url) {
  // Refuses control characters anywhere in the link, DEL included. The cast keeps UTF-8 bytes,
  // negative where char is signed, from counting as control characters.
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 127; });
  if (!clean || !AllowedScheme(url)) {
    Log::Warning("not opening \"" + url + "\": only http, https and market links are opened");
    return false;
  }
  // Recorded before the launch, so the link stays listed even if xdg-open cannot be started and
  // the result is false.
  S().opened.push_back(url);
  if (!S().launch) return true;
  // A desktop has no market app; xdg-open is given web links only.
  if (Lower(url.substr(0, std::min<size_t>(url.size(), 10))).rfind("market://", 0) == 0) {
    Log::Info("market link \"" + url + "\" recorded, not opened: no market app on this system");
    return true;
  }
  // The opener gets the link as its one argument: no shell sees it.
  std::string arg = url;
  // The spawn call takes pointers to non-const char, hence writable copies of the program name and
  // the link.
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  // Looks the program up in PATH and returns an error number directly. Zero means the child was
  // started, not that the link was opened.
  int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("cannot start xdg-open to open \"" + url + "\"");
    return false;
  }
  // Waits for the child so it does not stay a zombie, without holding up the caller. The pid is
  // captured by value because OpenURL returns before the thread is done; a wait cut short by a
  // signal is repeated.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

const std::vector<std::string>& Device::openedUrls() { return S().opened; }
void Device::ClearOpenedUrls() { S().opened.clear(); }
void Device::SetLaunchUrls(bool launch) { S().launch = launch; }

void Device::SetScreenshotHook(ScreenshotHook hook) { S().screenshot = std::move(hook); }
// The hook is tested first because calling an empty std::function throws.
bool Device::CaptureScreenshot(const std::string& path) { return S().screenshot ? S().screenshot(path) : false; }

// Drops the cached identifier and the screenshot hook too. The identifier file stays, so the next
// request reads it again.
void Device::Reset() { S() = State{}; }

}  // namespace engine
