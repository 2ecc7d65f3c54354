#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace engine {

/// A key-value store of ints, floats and strings kept in one file, "prefs.json", replaced
/// atomically on Save. Reading a key under another type than it was written with gives the
/// default. A file that cannot be read is logged once, kept aside as "prefs.json.unreadable",
/// and the store starts empty; a single entry that cannot be read is logged and left out (and
/// written back unchanged), the others stay. Non-finite floats are kept as "NaN", "Infinity"
/// and "-Infinity". Unsaved values are saved when the store goes (normal shutdown).
class PrefsStore {
 public:
  /// Bound to `folder`; loads its file there at once unless `load` is false.
  explicit PrefsStore(std::filesystem::path folder, bool load = true);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  /// Writes the file if anything changed since the last save. Throws FileError when it cannot.
  void Save();
  /// Save for a caller that goes on either way, without waiting for the disk: the file's text is
  /// made now and put in place by the disk writer (WriteBehind). A failure, now or on the
  /// writer's thread (noticed at the next save or when the store goes), is logged once until a
  /// save works again, and the values count as unsaved, for the next save. Returns false when
  /// the save failed at once.
  bool SaveOrKeep();
  /// Blocks until what SaveOrKeep handed over is on the disk, then takes in its outcome.
  void Flush();
  /// Flush and Save at the process's exit, when the log may be gone: failures go to stderr.
  void SaveAtExit();
  /// Forgets unsaved changes (they are not written when the store goes); what SaveOrKeep handed
  /// over is still written, and waited for.
  void Discard();

  const std::filesystem::path& file() const { return file_; }
  static constexpr const char* kFileName = "prefs.json";

 private:
  void Load();
  std::string Text() const;
  /// Takes in what became of the handed-over writes; true when one failed.
  bool TakeOutcome();
  void Failed(const std::string& why);
  using Value = std::variant<int, float, std::string>;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, nlohmann::ordered_json, std::less<>> unread_;  // entries of the file that did not read, kept as they were
  bool dirty_ = false;
  bool failing_ = false;
  bool exiting_ = false;
};

/// The game's preference store: a PrefsStore in the persistent data folder, opened on first use.
class Prefs {
 public:
  static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
  static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
  static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
  static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static float GetFloat(const std::string& key, float defaultValue = 0) { return Store().GetFloat(key, defaultValue); }
  static std::string GetString(const std::string& key, const std::string& defaultValue = {}) {
    return Store().GetString(key, defaultValue);
  }
  static bool HasKey(const std::string& key) { return Store().HasKey(key); }
  static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  /// Flushes to disk.
  static void Save() { Store().Save(); }
  /// Flushes to disk, or logs and keeps the values for the next save (PrefsStore::SaveOrKeep).
  static bool SaveOrKeep() { return Store().SaveOrKeep(); }

  static PrefsStore& Store();
  /// Replaces the store with an empty one bound to `folder` (tests, a changed data folder).
  static void BindEmpty(const std::filesystem::path& folder);
  /// Saves what is unsaved and closes the store; the next use opens it again in the current
  /// persistent data folder.
  static void Close();
  /// Closes the store without saving.
  static void Reset();
};

}  // namespace engine
