/*
 * Turns OpenSSL's EVP calls for random bytes, key derivation and AES-256-CBC into C++ calls that
 * throw CryptoError on failure. Encryption pushes: Write sends plaintext through the cipher
 * context to the sink, and Finish must follow to emit the padded last block. Decryption pulls:
 * Read and ReadAll drain a buffer that Fill refills from the source, checking the padding once the
 * source runs dry. Each writer or reader owns one context and handles one message; the one-buffer
 * helpers drive the same two classes.
 */
#include "engine/platform/Crypto.h"

#include <climits>
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace engine::Crypto {

namespace {
// Bounds one cipher call, which keeps its length within EVP's int and the work buffers small.
constexpr size_t kChunk = 16 * 1024;

// Reports the oldest queued OpenSSL error and clears the rest, so a later failure is not explained
// by a stale one.
[[noreturn]] void Fail(const std::string& what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  std::string detail;
  if (code) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    detail = std::string(" (") + buf + ")";
  }
  throw CryptoError(what + detail);
}

EVP_CIPHER_CTX* NewContext(const AesKey& key, const AesIv& iv, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) Fail("cannot set up AES");
  if (EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    // Freed by hand, because Fail throws before any object owns the context.
    EVP_CIPHER_CTX_free(ctx);
    Fail("cannot set up AES");
  }
  return ctx;
}
}  // namespace

void RandomBytes(std::span<uint8_t> out) {
  while (!out.empty()) {
    // RAND_bytes takes an int count, so a larger span is filled in several rounds.
    int n = static_cast<int>(std::min<size_t>(out.size(), INT_MAX));
    if (RAND_bytes(out.data(), n) != 1) Fail("the system's random generator failed");
    out = out.subspan(static_cast<size_t>(n));
  }
}

std::vector<uint8_t> RandomBytes(size_t count) {
  std::vector<uint8_t> out(count);
  RandomBytes(std::span<uint8_t>(out));
  return out;
}

std::vector<uint8_t> Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                                    size_t length) {
  if (iterations < 1) throw CryptoError("PBKDF2 needs at least one iteration");
  std::vector<uint8_t> out(length);
  // An empty span may hold a null pointer. This gives OpenSSL a real address, and with a length of
  // 0 the byte is not read.
  static const uint8_t kEmpty = 0;
  if (PKCS5_PBKDF2_HMAC(password.empty() ? reinterpret_cast<const char*>(&kEmpty) : reinterpret_cast<const char*>(password.data()),
                        static_cast<int>(password.size()), salt.empty() ? &kEmpty : salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha1(), static_cast<int>(length), out.data()) != 1)
    Fail("PBKDF2 failed");
  return out;
}

AesCbcEncryptWriter::AesCbcEncryptWriter(const AesKey& key, const AesIv& iv, Sink sink)
    : ctx_(NewContext(key, iv, true)), sink_(std::move(sink)) {}

// Does not finish the message: without Finish, the padded last block never reaches the sink.
AesCbcEncryptWriter::~AesCbcEncryptWriter() { EVP_CIPHER_CTX_free(ctx_); }

void AesCbcEncryptWriter::Write(const void* data, size_t size) {
  if (finished_) throw CryptoError("write after the encryption was finished");
  const auto* p = static_cast<const uint8_t*>(data);
  while (size) {
    size_t n = std::min(size, kChunk);
    // An update can return more than it was given, because it also completes a block held from
    // before: with 15 bytes pending, 1 more yields 16.
    out_.resize(n + kAesBlockSize);
    int produced = 0;
    if (EVP_EncryptUpdate(ctx_, out_.data(), &produced, p, static_cast<int>(n)) != 1) Fail("AES encryption failed");
    if (produced) sink_(out_.data(), static_cast<size_t>(produced));
    p += n;
    size -= n;
  }
}

void AesCbcEncryptWriter::Finish() {
  if (finished_) return;
  // Set before the final step, so a second Finish does nothing even if that step or the sink
  // throws.
  finished_ = true;
  uint8_t last[kAesBlockSize];
  int produced = 0;
  // Padding adds 1 to 16 bytes: 32 bytes of plaintext become 48, and an empty message becomes 16.
  if (EVP_EncryptFinal_ex(ctx_, last, &produced) != 1) Fail("AES encryption failed");
  if (produced) sink_(last, static_cast<size_t>(produced));
}

AesCbcDecryptReader::AesCbcDecryptReader(const AesKey& key, const AesIv& iv, Source source)
    : ctx_(NewContext(key, iv, false)), source_(std::move(source)) {
  in_.resize(kChunk);
}

AesCbcDecryptReader::~AesCbcDecryptReader() { EVP_CIPHER_CTX_free(ctx_); }

// Loops because an update may yield nothing: the last full block is held back as possible padding,
// so a first chunk of 16 bytes gives 0.
bool AesCbcDecryptReader::Fill() {
  out_.clear();
  outPos_ = 0;
  while (out_.empty() && !done_) {
    size_t n = source_(in_.data(), in_.size());
    if (n == 0) {
      done_ = true;
      uint8_t last[kAesBlockSize];
      int produced = 0;
      if (EVP_DecryptFinal_ex(ctx_, last, &produced) != 1)
        Fail("cannot decrypt: wrong key, or the data is damaged or cut off");
      // Empty when the last block was all padding; Fill then returns false.
      out_.assign(last, last + produced);
      break;
    }
    out_.resize(n + kAesBlockSize);
    int produced = 0;
    if (EVP_DecryptUpdate(ctx_, out_.data(), &produced, in_.data(), static_cast<int>(n)) != 1)
      Fail("cannot decrypt: the data is damaged");
    out_.resize(static_cast<size_t>(produced));
  }
  return !out_.empty();
}

size_t AesCbcDecryptReader::Read(void* data, size_t capacity) {
  // Hands out only what is buffered, so a read shorter than the capacity does not mean the end.
  if (outPos_ == out_.size() && !Fill()) return 0;
  size_t n = std::min(capacity, out_.size() - outPos_);
  std::memcpy(data, out_.data() + outPos_, n);
  outPos_ += n;
  return n;
}

void AesCbcDecryptReader::ReadAll(std::string& out) {
  for (;;) {
    if (outPos_ == out_.size() && !Fill()) return;
    out.append(reinterpret_cast<const char*>(out_.data() + outPos_), out_.size() - outPos_);
    outPos_ = out_.size();
  }
}

std::vector<uint8_t> AesCbcEncrypt(const AesKey& key, const AesIv& iv, std::span<const uint8_t> plain) {
  std::vector<uint8_t> out;
  out.reserve(plain.size() + kAesBlockSize);
  AesCbcEncryptWriter writer(key, iv, [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); });
  writer.Write(plain.data(), plain.size());
  writer.Finish();
  return out;
}

std::vector<uint8_t> AesCbcDecrypt(const AesKey& key, const AesIv& iv, std::span<const uint8_t> cipher) {
  size_t pos = 0;
  // Returns 0 once pos reaches the end, which is the reader's signal to check the padding.
  AesCbcDecryptReader reader(key, iv, [&](uint8_t* d, size_t cap) {
    size_t n = std::min(cap, cipher.size() - pos);
    std::memcpy(d, cipher.data() + pos, n);
    pos += n;
    return n;
  });
  std::string text;
  reader.ReadAll(text);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace engine::Crypto
