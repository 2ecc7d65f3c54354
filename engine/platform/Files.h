#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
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
