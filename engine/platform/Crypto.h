#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace engine {

/// A cryptographic operation that failed: a wrong key, damaged or cut-off data, or the library.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// OpenSSL (EVP) underneath: AES-256-CBC with PKCS#7 padding, PBKDF2-HMAC-SHA1, OS random bytes.
namespace Crypto {

constexpr size_t kAesKeySize = 32;
constexpr size_t kAesBlockSize = 16;
using AesKey = std::array<uint8_t, kAesKeySize>;
using AesIv = std::array<uint8_t, kAesBlockSize>;

/// Fills `out` from the operating system's generator.
void RandomBytes(std::span<uint8_t> out);
std::vector<uint8_t> RandomBytes(size_t count);

/// PBKDF2 with HMAC-SHA1 (RFC 2898): `length` bytes derived from password and salt.
std::vector<uint8_t> Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                                    size_t length);

/// Encrypts what is written to it and hands the ciphertext to `sink` as it goes; Finish writes the
/// final padded block. Nothing is buffered beyond one block.
class AesCbcEncryptWriter {
 public:
  using Sink = std::function<void(const uint8_t* data, size_t size)>;
  AesCbcEncryptWriter(const AesKey& key, const AesIv& iv, Sink sink);
  ~AesCbcEncryptWriter();
  AesCbcEncryptWriter(const AesCbcEncryptWriter&) = delete;
  AesCbcEncryptWriter& operator=(const AesCbcEncryptWriter&) = delete;

  void Write(const void* data, size_t size);
  void Finish();

 private:
  EVP_CIPHER_CTX* ctx_;
  Sink sink_;
  std::vector<uint8_t> out_;
  bool finished_ = false;
};

/// Decrypts ciphertext pulled from `source` (which returns 0 at its end). The padding is checked
/// at the end: a wrong key or damaged or cut-off data throws CryptoError from Read instead of
/// giving back the last bytes.
class AesCbcDecryptReader {
 public:
  using Source = std::function<size_t(uint8_t* data, size_t capacity)>;
  AesCbcDecryptReader(const AesKey& key, const AesIv& iv, Source source);
  ~AesCbcDecryptReader();
  AesCbcDecryptReader(const AesCbcDecryptReader&) = delete;
  AesCbcDecryptReader& operator=(const AesCbcDecryptReader&) = delete;

  /// Up to `capacity` bytes of plaintext; 0 once everything has been read and checked.
  size_t Read(void* data, size_t capacity);
  /// Appends the rest of the plaintext to `out`.
  void ReadAll(std::string& out);

 private:
  bool Fill();
  EVP_CIPHER_CTX* ctx_;
  Source source_;
  std::vector<uint8_t> in_, out_;
  size_t outPos_ = 0;
  bool done_ = false;
};

/// One-buffer helpers over the same reader and writer.
std::vector<uint8_t> AesCbcEncrypt(const AesKey& key, const AesIv& iv, std::span<const uint8_t> plain);
std::vector<uint8_t> AesCbcDecrypt(const AesKey& key, const AesIv& iv, std::span<const uint8_t> cipher);

}  // namespace Crypto
}  // namespace engine
