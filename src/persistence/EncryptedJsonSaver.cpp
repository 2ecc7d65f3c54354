/*
 * Supplies the encrypted streams through which the save text is written and read. Writing collects
 * the IV and ciphertext in memory and hands them over in one piece on Close; reading takes the IV
 * from the front of the file and decrypts the rest. Both directions derive the key from the device
 * identifier along the same path, so a file opens only while that identifier yields the same
 * bytes.
 */
#include "persistence/EncryptedJsonSaver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Device.h"
#include "engine/platform/Files.h"

namespace Kelvora::GameSave {

namespace fs = std::filesystem;
namespace Crypto = engine::Crypto;
using engine::CryptoError;
using engine::FileError;

namespace {
class EncryptingWriter : public TextWriter {
 public:
  // The cipher's initializer calls MakeIv and its sink appends to file_, so both iv_ and file_
  // must be constructed before it. Members are built in declaration order, whatever the order
  // written here.
  EncryptingWriter(std::function<void(std::string)> deliver, const Crypto::AesKey& key)
      : deliver_(std::move(deliver)), cipher_(key, MakeIv(), [this](const uint8_t* d, size_t n) { file_.append(reinterpret_cast<const char*>(d), n); }) {
    // The IV goes in before any Write, since the reader expects it as the first 16 bytes.
    file_.append(reinterpret_cast<const char*>(iv_.data()), iv_.size());
  }
  void Write(std::string_view text) override {
    file_.reserve(file_.size() + text.size() + Crypto::kAesBlockSize);
    cipher_.Write(text.data(), text.size());
  }
  void Close() override {
    // Finish emits the last padded block into file_, so it must come before the hand-over. Without
    // Close nothing is delivered.
    cipher_.Finish();
    deliver_(std::move(file_));
  }

 private:
  const Crypto::AesIv& MakeIv() {
    Crypto::RandomBytes(iv_);
    return iv_;
  }
  std::function<void(std::string)> deliver_;
  std::string file_;     // the IV, then the ciphertext
  Crypto::AesIv iv_{};  // declared before the cipher, which is made from it
  Crypto::AesCbcEncryptWriter cipher_;
};

class DecryptingReader : public TextReader {
 public:
  DecryptingReader(const fs::path& path, const Crypto::AesKey& key) : path_(path) {
    fd_ = engine::Files::OpenForReading(path);
    // A destructor does not run for an object whose constructor throws, so the descriptor has to
    // be closed here.
    try {
      Crypto::AesIv iv{};
      if (ReadSome(iv.data(), iv.size()) != iv.size())
        throw CryptoError("cannot decrypt \"" + path.string() + "\": too short to hold the 16-byte IV");
      cipher_ = std::make_unique<Crypto::AesCbcDecryptReader>(key, iv, [this](uint8_t* d, size_t cap) { return ReadSome(d, cap); });
    } catch (...) {
      Close();
      throw;
    }
  }
  ~DecryptingReader() override { Close(); }

  std::string ReadToEnd() override {
    std::string text;
    // The plaintext is at most the ciphertext's size: one allocation for a big save.
    if (struct stat st{}; ::fstat(fd_, &st) == 0 && st.st_size > 16) text.reserve(static_cast<size_t>(st.st_size) - 16);
    try {
      cipher_->ReadAll(text);
    } catch (const CryptoError& e) {
      throw CryptoError("\"" + path_.string() + "\": " + e.what() + " (a save written for another device identifier gives this too)");
    }
    engine::Files::SkipBom(text);
    return text;
  }
  // Resetting fd_ to -1 makes a second call harmless; the destructor calls this again after an
  // explicit Close.
  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Loops because read may return fewer bytes than asked or be interrupted by a signal. A result
  // below capacity therefore means end of file, which is how the constructor detects a short IV.
  size_t ReadSome(uint8_t* data, size_t capacity) {
    size_t got = 0;
    while (got < capacity) {
      ssize_t n = ::read(fd_, data + got, capacity - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError("cannot read \"" + path_.string() + "\": " + std::strerror(errno));
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }
  fs::path path_;
  int fd_ = -1;
  std::unique_ptr<Crypto::AesCbcDecryptReader> cipher_;
};
}  // namespace

// The result is the key's password, so any change to this mapping makes existing saves unreadable.
// For example, "aéb" (61 C3 A9 62) becomes 61 3F 62.
std::vector<uint8_t> EncryptedJsonSaver::DeviceBytes(std::string_view id) {
  std::vector<uint8_t> out;
  out.reserve(id.size());
  for (size_t i = 0; i < id.size();) {
    auto c = static_cast<unsigned char>(id[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // One '?' per character: skip the continuation bytes of a well-formed UTF-8 sequence.
    size_t len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    size_t j = 1;
    while (j < len && i + j < id.size() && (static_cast<unsigned char>(id[i + j]) & 0xC0) == 0x80) ++j;
    out.push_back(0x3F);
    // A complete sequence is skipped whole; a broken one advances by a single byte. C3 followed by
    // "a" has j = 1 and len = 2, so it gives one '?' and the "a" is then copied normally.
    i += j == len ? len : 1;
  }
  return out;
}

Crypto::AesKey EncryptedJsonSaver::KeyFromPassword(const std::vector<uint8_t>& password) {
  auto derived = Crypto::Pbkdf2HmacSha1(password, s_Salt, kIterations, Crypto::kAesKeySize);
  Crypto::AesKey key;
  std::memcpy(key.data(), derived.data(), key.size());
  return key;
}

Crypto::AesKey EncryptedJsonSaver::DeriveKey(std::string_view deviceId) { return KeyFromPassword(DeviceBytes(deviceId)); }

std::vector<uint8_t> EncryptedJsonSaver::GetUniqueDeviceBytes() { return DeviceBytes(engine::Device::deviceUniqueIdentifier()); }

// The key is derived afresh for every save and every load, and never kept.
std::unique_ptr<TextWriter> EncryptedJsonSaver::GetWriteStream() {
  // The callback captures this saver, so the writer must be closed before the saver is destroyed.
  return std::make_unique<EncryptingWriter>([this](std::string bytes) { Deliver(std::move(bytes)); },
                                            KeyFromPassword(GetUniqueDeviceBytes()));
}

std::unique_ptr<TextReader> EncryptedJsonSaver::GetReadStream() {
  return std::make_unique<DecryptingReader>(GetSaveFilename(), KeyFromPassword(GetUniqueDeviceBytes()));
}

}  // namespace Kelvora::GameSave
