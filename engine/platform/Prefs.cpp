/*
 * Keeps typed preferences in memory and writes them as JSON, either directly or through the shared
 * disk writer. Setters and deletes mark the store dirty; Save and SaveOrKeep do nothing unless it
 * is. Since a handed-over write can fail later, both first collect earlier outcomes through
 * TakeOutcome, which marks the store dirty again on failure. The static Prefs functions share one
 * lazily opened store, which is saved at process exit.
 */
#include "engine/platform/Prefs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>

#include "engine/base/FrameCost.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/reflect/Codec.h"

namespace engine {

namespace fs = std::filesystem;

// File form: {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}.
namespace {
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";
}  // namespace

PrefsStore::PrefsStore(fs::path folder, bool load) : file_(std::move(folder) / kFileName) {
  if (load) Load();
}

PrefsStore::~PrefsStore() {
  try {
    // Flush comes first: if a handed-over write failed, it marks the values dirty again and Save
    // then retries them. Nothing may escape a destructor, hence the catch.
    Flush();
    Save();
  } catch (const std::exception& e) {
    Log::Error(std::string("preferences not saved: ") + e.what());
  }
}

namespace {
// JSON has no NaN or infinity; these stand for them, so every float reads back as it was set.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

Json FloatValue(float f) {
  if (std::isnan(f)) return kNaN;
  if (std::isinf(f)) return f > 0 ? kInfinity : kMinusInfinity;
  return Codec<float>::Write(f);
}

// The value of one entry ({"type": value}); throws with the reason when it is not one.
std::variant<int, float, std::string> EntryValue(const Json& entry) {
  if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("expected {\"type\": value}");
  const std::string& type = entry.begin().key();
  const Json& v = entry.begin().value();
  if (type == kInt && v.is_number_integer()) {
    // Read wide and then checked, so 3000000000 is refused instead of being wrapped into an int.
    int64_t i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) throw std::runtime_error("integer out of range");
    return static_cast<int>(i);
  }
  // Whole numbers count too: {"float": 1} reads as 1.0.
  if (type == kFloat && v.is_number()) return static_cast<float>(v.get<double>());
  if (type == kFloat && v.is_string()) {
    const auto& name = v.get_ref<const std::string&>();
    if (name == kNaN) return std::numeric_limits<float>::quiet_NaN();
    if (name == kInfinity) return std::numeric_limits<float>::infinity();
    if (name == kMinusInfinity) return -std::numeric_limits<float>::infinity();
  }
  if (type == kString && v.is_string()) return v.get<std::string>();
  throw std::runtime_error("unknown type or value " + DumpJson(entry));
}
}  // namespace

void PrefsStore::Load() {
  values_.clear();
  unread_.clear();
  dirty_ = false;
  // A missing file is a normal first start, not an error.
  if (!Files::Exists(file_)) return;
  Json doc;
  try {
    doc = ParseJson(Files::ReadAllText(file_), file_.string());
    if (!doc.is_object()) throw std::runtime_error("expected an object of keys");
  } catch (const std::exception& e) {
    fs::path aside = file_;
    aside += ".unreadable";
    std::string kept;
    try {
      // Moving the file away keeps the next save from overwriting it. The store stays clean, so no
      // new file appears until something changes.
      if (Files::MoveAside(file_, aside)) kept = "; it was kept as \"" + aside.string() + "\"";
    } catch (const std::exception& moveError) {
      kept = std::string("; it could not be kept aside: ") + moveError.what();
    }
    Log::Error("preferences file \"" + file_.string() + "\" cannot be read (" + e.what() +
               "); starting with empty preferences" + kept);
    return;
  }
  // One entry that does not read costs only itself; it is written back as it was, so a newer
  // version that knows it still finds it.
  for (auto& [key, entry] : doc.items()) {
    try {
      // The right side is evaluated first, so when it throws, no default value is left in values_
      // to hide the entry kept in unread_.
      values_[key] = EntryValue(entry);
    } catch (const std::exception& e) {
      Log::Error("preferences file \"" + file_.string() + "\": key \"" + key + "\" cannot be read (" + e.what() +
                 "); it is left out, the other preferences stay");
      unread_[key] = entry;
    }
  }
}

std::string PrefsStore::Text() const {
  Json doc = Json::object();
  for (auto& [key, entry] : unread_) doc[key] = entry;
  for (auto& [key, value] : values_) {
    if (auto* i = std::get_if<int>(&value)) doc[key] = {{kInt, *i}};
    else if (auto* f = std::get_if<float>(&value)) doc[key] = {{kFloat, FloatValue(*f)}};
    else doc[key] = {{kString, std::get<std::string>(value)}};
  }
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw and
  // one bad string would block the whole save.
  return doc.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

void PrefsStore::Save() {
  TakeOutcome();
  if (!dirty_) return;
  CostScope cost(Cost::Save);
  fs::create_directories(file_.parent_path());
  Files::WriteAllText(file_, Text());
  // Reached only when the write did not throw, so after a failure the values still count as
  // unsaved.
  dirty_ = false;
  failing_ = false;
}

bool PrefsStore::SaveOrKeep() {
  TakeOutcome();
  if (!dirty_) return true;
  try {
    CostScope cost(Cost::Save);
    fs::create_directories(file_.parent_path());
    WriteBehind::Shared().Replace(file_, Text());
    // Cleared at hand-over, before the result is known; a later failure sets it again through
    // TakeOutcome.
    dirty_ = false;
  } catch (const std::exception& e) {
    Failed(e.what());
    return false;
  }
  // A disk writer that writes as it is handed over (tests) has the outcome already.
  return !TakeOutcome();
}

void PrefsStore::Flush() {
  // Waiting must come before collecting, or the outcome of a write still under way would be
  // missed.
  WriteBehind::Settle(file_);
  TakeOutcome();
}

void PrefsStore::Discard() {
  Flush();
  // Cleared after Flush, because a failed write noticed there would mark the store dirty again.
  dirty_ = false;
}

bool PrefsStore::TakeOutcome() {
  const WriteBehind::Outcome outcome = WriteBehind::Shared().Take(file_);
  // Failures are applied before successes: with one failure, one landed write and lastOk true, the
  // store ends dirty but no longer failing, and the result is still true.
  if (outcome.failures > 0) Failed(outcome.error);
  if (outcome.landed > 0 && outcome.lastOk) failing_ = false;
  return outcome.failures > 0;
}

void PrefsStore::SaveAtExit() {
  // Set before Flush so that a failure found there goes to stderr through Failed and not to the
  // log.
  exiting_ = true;
  try {
    Flush();
    Save();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[error] preferences not saved: %s\n", e.what());
  }
  // Cleared even after a failure, so the destructor that follows does not try again and reach for
  // the log.
  dirty_ = false;
}

void PrefsStore::Failed(const std::string& why) {
  if (exiting_) std::fprintf(stderr, "[error] preferences not saved, retried now: %s\n", why.c_str());
  else if (!failing_) Log::Error("preferences not saved, kept for the next save: " + why);
  failing_ = true;
  dirty_ = true;
}

void PrefsStore::SetInt(const std::string& key, int value) {
  // A key lives in one map at a time; setting it gives up the unreadable entry of the same name.
  unread_.erase(key);
  values_[key] = value;
  dirty_ = true;
}

void PrefsStore::SetFloat(const std::string& key, float value) {
  unread_.erase(key);
  values_[key] = value;
  dirty_ = true;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  unread_.erase(key);
  values_[key] = value;
  dirty_ = true;
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<int>(&it->second);
  // No conversion between types: a key stored as a float gives the default here, though HasKey is
  // still true for it.
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

// Entries that could not be read do not count as present, although DeleteKey removes them.
bool PrefsStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PrefsStore::DeleteKey(const std::string& key) {
  // Added and not joined with ||, which would skip the second erase when the first one removed
  // something.
  if (values_.erase(key) + unread_.erase(key)) dirty_ = true;
}

void PrefsStore::DeleteAll() {
  if (values_.empty() && unread_.empty()) return;
  values_.clear();
  unread_.clear();
  dirty_ = true;
}

namespace {
// Saves what is unsaved at normal exit. The log may already be gone by then, so a failure goes
// straight to stderr.
struct GlobalStore {
  std::unique_ptr<PrefsStore> store;
  ~GlobalStore() {
    if (!store) return;
    store->SaveAtExit();
  }
};
std::unique_ptr<PrefsStore>& Global() {
  static GlobalStore global;
  return global.store;
}
}  // namespace

PrefsStore& Prefs::Store() {
  auto& s = Global();
  // The folder is fixed when the store opens; a later change of path takes effect only after the
  // store is closed or reset.
  if (!s) s = std::make_unique<PrefsStore>(Paths::persistentDataPath());
  return *s;
}

void Prefs::BindEmpty(const fs::path& folder) {
  Reset();
  // An existing file in this folder is not read, and the first save with changes replaces it.
  Global() = std::make_unique<PrefsStore>(folder, false);
}

// Destroying the store is what flushes and saves it; a failure is logged by the destructor and not
// thrown.
void Prefs::Close() { Global().reset(); }

void Prefs::Reset() {
  // Discard clears the dirty mark first, otherwise the destructor would save the changes.
  if (auto& s = Global()) s->Discard();
  Global().reset();
}

}  // namespace engine
