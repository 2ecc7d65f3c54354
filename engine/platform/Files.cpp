#include "engine/platform/Files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
constexpr size_t kBufferSize = 64 * 1024;

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err) {
  throw FileError("cannot " + what + " \"" + path.string() + "\": " + std::strerror(err));
}

void FsyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename stands; only its durability across a power cut is weaker
  ::fsync(fd);
  ::close(fd);
}

template <class Out>
Out ReadWhole(const fs::path& path) {
  int fd = Files::OpenForReading(path);
  Out out;
  struct stat st{};
  ::fstat(fd, &st);
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char chunk[kBufferSize];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("read", path, err);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return out;
}
}  // namespace

namespace {
std::string TempPrefix(const fs::path& target) { return target.filename().string() + ".tmp"; }

// The process that wrote a temporary name ("<prefix>.<pid>.<random>"); 0 for the bare
// "<prefix>" of older versions, -1 for a name that is not ours.
long WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return -1;
  name.remove_prefix(prefix.size());
  if (name.empty()) return 0;
  if (name[0] != '.') return -1;
  name.remove_prefix(1);
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 9) return -1;
  long pid = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return -1;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool Gone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Leftovers of writers that died mid-write would pile up, one per crash. Writes of live
// processes (this one included: another thread may be writing) are left alone.
void RemoveLeftovers(const fs::path& target) {
  const std::string prefix = TempPrefix(target);
  for (const fs::path& temp : AtomicFile::TempFilesOf(target)) {
    const long pid = WriterOf(temp.filename().string(), prefix);
    if (pid == 0 || (pid != ::getpid() && Gone(pid))) ::unlink(temp.c_str());
  }
}

fs::path UniqueTempPath(const fs::path& target) {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<uint64_t> counter{0};
    bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (++counter << 40);
  }
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".%ld.%016llx", static_cast<long>(::getpid()), static_cast<unsigned long long>(bits));
  fs::path temp = target;
  temp += ".tmp";
  temp += suffix;
  return temp;
}
}  // namespace

std::vector<fs::path> AtomicFile::TempFilesOf(const fs::path& target) {
  std::vector<fs::path> found;
  const std::string prefix = TempPrefix(target);
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (WriterOf(it->path().filename().string(), prefix) >= 0) found.push_back(it->path());
  return found;
}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  WriteBehind::Settle(target_);  // a write handed over earlier must not land over this one
  RemoveLeftovers(target_);
  // O_EXCL: the file is our own, never one that was put at that name (not even a link).
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temp_ = UniqueTempPath(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0 && (errno != EEXIST || attempt == 8)) Fail("create", temp_, errno);
  }
  buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() { Abort(); }

void AtomicFile::Write(const void* data, size_t size) {
  if (fd_ < 0) throw FileError("write to \"" + target_.string() + "\" after it was closed");
  const char* p = static_cast<const char*>(data);
  if (buffer_.size() + size > kBufferSize) Flush();
  if (size >= kBufferSize) {
    WriteOut(p, size);  // big pieces go straight through
    return;
  }
  buffer_.insert(buffer_.end(), p, p + size);
}

void AtomicFile::Flush() {
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void AtomicFile::WriteOut(const char* p, size_t left) {
  while (left) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write", temp_, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void AtomicFile::Commit() {
  if (fd_ < 0) throw FileError("commit of \"" + target_.string() + "\" after it was closed");
  Flush();
  if (::fsync(fd_) != 0) Fail("flush", temp_, errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp_.c_str());
    Fail("close", temp_, err);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    ::unlink(temp_.c_str());
    Fail("replace", target_, err);
  }
  FsyncFolder(target_.parent_path());
}

void AtomicFile::Abort() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

namespace {
// Set on the writer's own thread, whose writes never wait for themselves.
thread_local bool t_writer = false;

std::string KeyOf(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  return (ec ? path : full).lexically_normal().string();
}

void WriteNow(const fs::path& target, const std::string& bytes) {
  AtomicFile file(target);
  file.Write(bytes);
  file.Commit();
}

// The write's failure as a message, empty when it landed.
std::string TryWrite(const fs::path& target, const std::string& bytes) {
  try {
    WriteNow(target, bytes);
    return {};
  } catch (const std::exception& e) {
    return *e.what() ? e.what() : "write failed";
  }
}
}  // namespace

struct WriteBehind::State {
  struct Target {
    fs::path path;
    std::optional<std::string> queued;  // the newest bytes not yet taken up by the thread
    bool inFlight = false;
    bool unreported = false;
    Outcome outcome;
  };
  std::mutex m;
  std::condition_variable work, finished;
  std::map<std::string, Target> targets;  // guarded by m
  std::thread thread;                     // started, stopped and joined under m's protocol
  bool stopping = false, stopped = false; // guarded by m
  bool inlineWrites = false;              // guarded by m
  std::atomic<int> busy{0};               // targets with a write waiting or under way
  std::atomic<int> unreported{0};         // targets with an outcome not yet taken
  std::atomic<uint64_t> finishedCount{0};

  bool Idle(const std::string& key) const {
    auto it = targets.find(key);
    return it == targets.end() || (!it->second.queued && !it->second.inFlight);
  }

  void Record(Target& t, const std::string& error) {
    if (error.empty()) {
      ++t.outcome.landed;
      t.outcome.lastOk = true;
    } else {
      if (t.outcome.failures++ == 0) t.outcome.error = error;
      t.outcome.lastOk = false;
    }
    if (!t.unreported) ++unreported;
    t.unreported = true;
    ++finishedCount;
  }

  void Run() {
    t_writer = true;
    std::unique_lock lock(m);
    for (;;) {
      auto it = targets.begin();
      while (it != targets.end() && !(it->second.queued && !it->second.inFlight)) ++it;
      if (it == targets.end()) {
        if (stopping) return;
        work.wait(lock);
        continue;
      }
      Target& t = it->second;  // map entries stay put; one in flight is never erased
      std::string bytes = std::move(*t.queued);
      t.queued.reset();
      t.inFlight = true;
      const fs::path path = t.path;
      lock.unlock();
      const std::string error = TryWrite(path, bytes);
      std::string().swap(bytes);
      lock.lock();
      Record(t, error);
      t.inFlight = false;
      if (!t.queued) --busy;
      finished.notify_all();
    }
  }
};

namespace {
std::atomic<WriteBehind*> g_shared{nullptr};
std::atomic<pid_t> g_sharedPid{0};

void StopAtExit() {
  if (WriteBehind* w = g_shared.load(); w && g_sharedPid.load() == ::getpid()) w->Stop();
}
}  // namespace

WriteBehind::WriteBehind() : state_(std::make_shared<State>()) {}

WriteBehind& WriteBehind::Shared() {
  static std::mutex made;
  std::lock_guard lock(made);
  // A forked child has none of its parent's threads: it starts a writer of its own. The old one
  // is left as it was (its lock may have been held at the fork).
  if (!g_shared.load() || g_sharedPid.load() != ::getpid()) {
    g_shared.store(new WriteBehind());  // never deleted: static destructors may still write
    g_sharedPid.store(::getpid());
    static bool registered = false;
    if (!registered) std::atexit(StopAtExit);
    registered = true;
  }
  return *g_shared.load();
}

void WriteBehind::Settle(const fs::path& path) {
  if (t_writer) return;
  WriteBehind* w = g_shared.load();
  if (!w || w->state_->busy.load() == 0 || g_sharedPid.load() != ::getpid()) return;
  w->Wait(path);
}

void WriteBehind::Replace(const fs::path& target, std::string bytes) {
  State& s = *state_;
  const std::string key = KeyOf(target);
  std::unique_lock lock(s.m);
  if (s.stopped || s.inlineWrites) {
    // Past the exit's last wait nobody would write it later. What the thread still has of this
    // file is older, and lands first.
    s.finished.wait(lock, [&] { return s.Idle(key); });
    State::Target& t = s.targets[key];
    t.path = target;
    t.inFlight = true;  // other threads' uses of the file wait for it
    ++s.busy;
    lock.unlock();
    const bool wasWriter = std::exchange(t_writer, true);
    const std::string error = TryWrite(target, bytes);
    t_writer = wasWriter;
    lock.lock();
    s.Record(t, error);
    t.inFlight = false;
    --s.busy;
    s.finished.notify_all();
    return;
  }
  if (!s.thread.joinable()) s.thread = std::thread([state = state_] { state->Run(); });
  State::Target& t = s.targets[key];
  if (!t.queued && !t.inFlight) ++s.busy;
  t.path = target;
  t.queued = std::move(bytes);  // an older one still waiting is dropped: this one holds it all
  s.work.notify_one();
}

void WriteBehind::Wait(const fs::path& target) {
  if (t_writer) return;
  State& s = *state_;
  const std::string key = KeyOf(target);
  std::unique_lock lock(s.m);
  s.finished.wait(lock, [&] { return s.Idle(key); });
}

void WriteBehind::WaitAll() {
  if (t_writer) return;
  State& s = *state_;
  std::unique_lock lock(s.m);
  s.finished.wait(lock, [&] { return s.busy.load() == 0; });
}

WriteBehind::Outcome WriteBehind::Take(const fs::path& target) {
  State& s = *state_;
  if (s.unreported.load() == 0) return {};
  const std::string key = KeyOf(target);
  std::lock_guard lock(s.m);
  auto it = s.targets.find(key);
  if (it == s.targets.end() || !it->second.unreported) return {};
  Outcome out = std::move(it->second.outcome);
  it->second.outcome = {};
  it->second.unreported = false;
  --s.unreported;
  if (!it->second.queued && !it->second.inFlight) s.targets.erase(it);
  return out;
}

uint64_t WriteBehind::Finished() {
  WriteBehind* w = g_shared.load();
  return w ? w->state_->finishedCount.load() : 0;
}

void WriteBehind::Stop() {
  State& s = *state_;
  std::thread thread;
  {
    std::lock_guard lock(s.m);
    if (s.stopped) return;
    s.stopping = true;
    s.stopped = true;  // from here on a write is made by its caller
    thread = std::move(s.thread);
    s.work.notify_all();
  }
  if (thread.joinable()) thread.join();
}

void WriteBehind::SetInline(bool on) {
  std::lock_guard lock(state_->m);
  state_->inlineWrites = on;
}

int Files::OpenForReading(const fs::path& path) {
  WriteBehind::Settle(path);
  // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail("read", path, errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    Fail("read", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) Fail("read", path, EISDIR);
    throw FileError("cannot read \"" + path.string() + "\": not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool Files::Exists(const fs::path& path) {
  WriteBehind::Settle(path);
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::Delete(const fs::path& path) {
  WriteBehind::Settle(path);
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  Fail("delete", path, errno);
}

std::string Files::ReadAllText(const fs::path& path) {
  std::string text = ReadWhole<std::string>(path);
  SkipBom(text);
  return text;
}

std::vector<uint8_t> Files::ReadAllBytes(const fs::path& path) { return ReadWhole<std::vector<uint8_t>>(path); }

void Files::WriteAllText(const fs::path& path, std::string_view text) {
  ReplaceAtomically(path, [&](AtomicFile& f) { f.Write(text); });
}

void Files::WriteAllBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  ReplaceAtomically(path, [&](AtomicFile& f) { f.Write(bytes.data(), bytes.size()); });
}

void Files::ReplaceAtomically(const fs::path& path, const std::function<void(AtomicFile&)>& write) {
  AtomicFile file(path);
  write(file);
  file.Commit();
}

bool Files::MoveAside(const fs::path& path, const fs::path& aside) {
  WriteBehind::Settle(path);
  WriteBehind::Settle(aside);
  if (::rename(path.c_str(), aside.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  Fail("move aside", path, errno);
}

void Files::SkipBom(std::string& text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
}

}  // namespace engine
