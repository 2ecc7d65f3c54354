#pragma once
#include <filesystem>
#include <string>

namespace kelvora::app::watch {

/// Notices changes to the files under a content folder (inotify): written, moved in or out,
/// created, deleted, in any folder below it, including folders made later.
class ContentWatcher {
 public:
  explicit ContentWatcher(std::filesystem::path root);
  ~ContentWatcher();
  ContentWatcher(const ContentWatcher&) = delete;
  ContentWatcher& operator=(const ContentWatcher&) = delete;

  /// Whether the watch is on; `error()` says why not.
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  /// Reads what has happened since the last call without waiting; true when a content file
  /// changed (editor back-ups and hidden files do not count).
  bool Drain();
  /// Waits up to `timeoutMs` for something to read; true when there is.
  bool Wait(int timeoutMs) const;

 private:
  void AddTree(const std::filesystem::path& dir);

  std::filesystem::path root_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace kelvora::app::watch
