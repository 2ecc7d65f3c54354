#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Texture.h"

namespace engine {

/// PNG and JPEG pictures to textures and sprites, and textures back to PNG (screenshots, tests).
class Images {
 public:
  /// Decodes PNG or JPEG bytes to RGBA. Anything else gives none and one logged error.
  static std::shared_ptr<Texture> Decode(std::span<const uint8_t> bytes, std::string name = {});
  static std::shared_ptr<Texture> Decode(std::string_view bytes, std::string name = {});
  /// Reads and decodes a file; a missing or unreadable file gives none and one logged error.
  static std::shared_ptr<Texture> Load(const std::filesystem::path& file);

  /// A sprite over the whole texture, pivot at its centre; none for no texture.
  static std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<Texture> texture);
  /// Decode, then MakeSprite.
  static std::shared_ptr<Sprite> DecodeSprite(std::span<const uint8_t> bytes, std::string name = {});

  /// Encodes RGBA pixels; empty on failure.
  static std::vector<uint8_t> EncodePng(const Texture& texture);
  static std::vector<uint8_t> EncodeJpeg(const Texture& texture, int quality = 90);
  /// Writes a PNG file; false (and one logged error) when it cannot.
  static bool WritePng(const Texture& texture, const std::filesystem::path& file);

  /// Pictures wider or taller than this are refused rather than decoded into huge buffers.
  static constexpr int kMaxDimension = 16384;
};

}  // namespace engine
