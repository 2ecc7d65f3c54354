#include "engine/base/SharedName.h"

#include <mutex>
#include <unordered_map>

namespace engine {

namespace {
// Objects are made on any thread (each runtime on its own), so the table is shared and locked.
// Entries go with their last holder: unique names do not pile up.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::string_view, void*> entries;
};
Table& table() {
  static Table* t = new Table;  // never destroyed: objects may outlive static destruction
  return *t;
}
}  // namespace

const std::string& SharedName::Empty() {
  static const std::string empty;
  return empty;
}

SharedName::SharedName(std::string_view text) {
  if (text.empty()) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.entries.find(text);
  if (it != t.entries.end()) {
    entry_ = static_cast<Entry*>(it->second);
    ++entry_->refs;
    return;
  }
  entry_ = new Entry{std::string(text), 1};
  t.entries.emplace(entry_->text, entry_);
}

SharedName::SharedName(const SharedName& other) : entry_(other.entry_) {
  if (!entry_) return;
  std::lock_guard lock(table().mutex);
  ++entry_->refs;
}

SharedName& SharedName::operator=(const SharedName& other) {
  if (entry_ == other.entry_) return *this;
  SharedName copy(other);
  Release();
  entry_ = copy.entry_;
  copy.entry_ = nullptr;
  return *this;
}

SharedName::~SharedName() { Release(); }

void SharedName::Release() {
  if (!entry_) return;
  Entry* e = entry_;
  entry_ = nullptr;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (--e->refs) return;
  t.entries.erase(e->text);
  delete e;
}

}  // namespace engine
