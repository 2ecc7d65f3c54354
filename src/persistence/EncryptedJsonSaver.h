#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/platform/Crypto.h"
#include "persistence/JsonSaver.h"

namespace Kelvora::GameSave {

/// The JsonSaver's text, encrypted: a fresh 16-byte IV, then AES-256-CBC/PKCS#7 of the JSON with a
/// key derived from the device identifier (PBKDF2-HMAC-SHA1, s_Salt, 1000 iterations).
class EncryptedJsonSaver : public JsonSaver {
 public:
  /// Fixed for good: a save can only be read with the salt it was written with.
  static constexpr std::array<uint8_t, 32> s_Salt = {
      0x38, 0x1e, 0x8c, 0xd3, 0xdc, 0x10, 0xf6, 0x5b, 0xda, 0x74, 0x51, 0x90, 0xeb, 0xd4, 0x3c, 0x67,
      0x3f, 0x95, 0x86, 0xa2, 0xf5, 0x44, 0x46, 0x09, 0x7c, 0x28, 0x63, 0xdf, 0xa5, 0xfc, 0x92, 0x99};
  static constexpr int kIterations = 1000;

  /// The identifier as one byte per character: ASCII as it is, any other character 0x3F ('?').
  static std::vector<uint8_t> DeviceBytes(std::string_view deviceId);
  /// The AES key for a device identifier.
  static engine::Crypto::AesKey DeriveKey(std::string_view deviceId);

 protected:
  std::unique_ptr<TextWriter> GetWriteStream() override;
  std::unique_ptr<TextReader> GetReadStream() override;

 private:
  static std::vector<uint8_t> GetUniqueDeviceBytes();
  static engine::Crypto::AesKey KeyFromPassword(const std::vector<uint8_t>& password);
};

}  // namespace Kelvora::GameSave
