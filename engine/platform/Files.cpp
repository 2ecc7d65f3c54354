#include "engine/platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

fs::path AtomicFile::TempPathFor(const fs::path& target) {
  fs::path temp = target;
  temp += ".tmp";
  return temp;
}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)), temp_(TempPathFor(target_)) {
  // A leftover from a crash (of any kind, even a link) goes first, so the new file is our own.
  ::unlink(temp_.c_str());
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("create", temp_, errno);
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

int Files::OpenForReading(const fs::path& path) {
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
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::Delete(const fs::path& path) {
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
