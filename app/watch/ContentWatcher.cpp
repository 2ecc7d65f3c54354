/*
 * Turns inotify events into one answer: whether content has changed since last asked. inotify
 * watches single folders, not trees, so AddTree puts a watch on each folder and Drain walks the
 * tree again when a new one appears. Wait only tells that events are queued; Drain consumes them.
 * A negative `fd_` means the watch is off, and both then return false.
 */
#include "app/watch/ContentWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvora::app::watch {
namespace {

// IN_CLOSE_WRITE reports a file once its writer closes it; IN_MOVED_TO catches editors that save
// by renaming a temporary file over the old one.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF;

// Editors write swap files and back-ups beside the file being edited; only the file itself counts.
bool IsContentName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.front() == '#' || name.back() == '~') return false;
  for (std::string_view tail : {".swp", ".swx", ".tmp"})
    if (name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail) return false;
  return true;
}

}  // namespace

ContentWatcher::ContentWatcher(std::filesystem::path root) : root_(std::move(root)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::string("inotify: ") + std::strerror(errno);
    return;
  }
  AddTree(root_);
  if (!error_.empty()) {
    close(fd_);
    fd_ = -1;
  }
}

ContentWatcher::~ContentWatcher() {
  if (fd_ >= 0) close(fd_);
}

void ContentWatcher::AddTree(const std::filesystem::path& dir) {
  if (inotify_add_watch(fd_, dir.c_str(), kMask) < 0) {
    error_ = "cannot watch " + dir.string() + ": " + std::strerror(errno);
    return;
  }
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    if (inotify_add_watch(fd_, it->path().c_str(), kMask) < 0) {
      error_ = "cannot watch " + it->path().string() + ": " + std::strerror(errno);
      return;
    }
  }
}

bool ContentWatcher::Drain() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // `len` includes the padding after the name: a 16-byte header with a name padded to 16 moves
      // on by 32. Done before the branches because two of them continue.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // The kernel has dropped events, so what changed is unknown and counts as a change.
      if (e->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
      if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
        // A folder made (or moved in) later: its files count too. Its path is not known from the
        // event alone, so the whole tree is walked again; watches already there are kept.
        AddTree(root_);
        error_.clear();
        changed = true;
        continue;
      }
      // This event carries no name, so IsContentName would refuse it.
      if (e->mask & IN_DELETE_SELF) changed = true;
      else if (IsContentName(name)) changed = true;
    }
  }
  return changed;
}

bool ContentWatcher::Wait(int timeoutMs) const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // The event may be only a back-up file's, so Drain can still return false after this. A negative
  // timeout waits without limit.
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace kelvora::app::watch
