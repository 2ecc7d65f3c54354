#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A file operation that failed; the message names the file and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Writes a new version of a file beside it and puts it in place only on Commit: the temporary
/// file is flushed to disk, then renamed over the target, so a crash at any moment leaves either
/// the old file or the new one. Without Commit the temporary file is removed and the target is
/// untouched. Each write has a temporary file of its own ("<name>.tmp.<pid>.<random>"), so two
/// processes replacing one file never write into each other's; the leftovers of processes that
/// died mid-write are removed by the next write.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(const void* data, size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  void Commit();
  /// Drops the new version (also done by the destructor when not committed).
  void Abort();

  const std::filesystem::path& target() const { return target_; }
  /// The temporary file this write uses.
  const std::filesystem::path& temp() const { return temp_; }
  /// Temporary files beside `target`, of writes in progress or of processes that died mid-write.
  static std::vector<std::filesystem::path> TempFilesOf(const std::filesystem::path& target);

 private:
  void Flush();
  void WriteOut(const char* data, size_t size);
  std::filesystem::path target_, temp_;
  int fd_ = -1;
  std::vector<char> buffer_;
};

/// Replaces files atomically on a thread of its own, so that a frame never waits on the disk's
/// flushes. Writes to one file land in the order they were handed over; one handed over while an
/// earlier is still waiting takes its place (only the newest is written). Every other use of the
/// file through Files or AtomicFile (a read, a direct write, a delete) first waits for the
/// writes to it handed over so far, so it never sees an older version or gets overwritten by one.
/// A failed write is kept as an outcome for the file's owner to take on its own thread; the
/// writes still waiting are finished before the process exits normally.
class WriteBehind {
 public:
  /// What became of the writes to one file since the outcome was last taken.
  struct Outcome {
    int landed = 0;      // writes put in place
    int failures = 0;    // writes that failed
    std::string error;   // the first failure's message
    bool lastOk = true;  // the latest finished write landed
  };

  /// The process's writer (a new one in a forked child).
  static WriteBehind& Shared();

  /// Hands `bytes` over to replace `target`; returns at once.
  void Replace(const std::filesystem::path& target, std::string bytes);
  /// Blocks until every write to `target` handed over so far has finished, landed or failed.
  void Wait(const std::filesystem::path& target);
  /// Blocks until no write is waiting or under way.
  void WaitAll();
  /// Takes the outcome of the writes to `target` that finished since the last call.
  Outcome Take(const std::filesystem::path& target);
  /// Finishes what was handed over and writes anything handed over later at once (process exit).
  void Stop();
  /// With true, Replace makes the write itself before it returns, in the caller's thread, and
  /// keeps its outcome for Take as the thread would: the one order that tests of a single
  /// thread can count on.
  void SetInline(bool on);

  /// Shared().Wait(path), when there is anything to wait for; cheap when there is not.
  static void Settle(const std::filesystem::path& path);
  /// How many writes have finished in this process so far; cheap, for a check every frame
  /// (Take only when it moved).
  static uint64_t Finished();

  struct State;

 private:
  WriteBehind();
  std::shared_ptr<State> state_;
};

/// Whole-file reads and writes, existence, deletion and path joining.
class Files {
 public:
  static bool Exists(const std::filesystem::path& path);
  /// Deletes a file; returns false when there was none. Throws FileError when it cannot.
  static bool Delete(const std::filesystem::path& path);
  static std::filesystem::path Join(const std::filesystem::path& a, const std::filesystem::path& b) { return a / b; }

  /// A descriptor for reading `path`, which must be a regular file: a pipe, device or folder in
  /// its place is an unreadable file (FileError), never a read that waits. The caller closes it.
  static int OpenForReading(const std::filesystem::path& path);
  /// The file as UTF-8 text; a leading byte-order mark is skipped. Regular files only.
  static std::string ReadAllText(const std::filesystem::path& path);
  static std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
  /// Writes the text as it stands (no byte-order mark), replacing the file atomically.
  static void WriteAllText(const std::filesystem::path& path, std::string_view text);
  static void WriteAllBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
  /// Replaces the file with what `write` puts into the AtomicFile; if `write` throws, the old
  /// file stays as it was and the error goes on to the caller.
  static void ReplaceAtomically(const std::filesystem::path& path, const std::function<void(AtomicFile&)>& write);

  /// Moves `path` to `aside`, replacing an older one there; returns false when there was nothing.
  static bool MoveAside(const std::filesystem::path& path, const std::filesystem::path& aside);

  /// Drops a UTF-8 byte-order mark at the start of `text`.
  static void SkipBom(std::string& text);
};

}  // namespace engine
