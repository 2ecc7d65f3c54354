// PNG and JPEG decoding. A picture that decodes has the pixels
// its size says.
#include "FuzzSupport.h"
#include "engine/base/Texture.h"
#include "engine/platform/Images.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  kelvora::fuzz::WriteSeedsWhenAsked([](const std::filesystem::path& folder) {
    engine::Texture t;
    t.width = 7;
    t.height = 5;
    // Every pixel differs and no channel wraps: the last, i = 34, has red 238, green 85 and alpha
    // 102.
    for (int i = 0; i < t.width * t.height; ++i)
      t.rgba.insert(t.rgba.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i * 5), 128, static_cast<uint8_t>(i * 3)});
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) { kelvora::fuzz::WriteFile(folder / name, bytes); };
    write("small.png", engine::Images::EncodePng(t));
    write("small.jpg", engine::Images::EncodeJpeg(t, 75));
  });
  return 0;
}

// Input that does not decode is a normal outcome; only a decoded texture is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto texture = engine::Images::Decode(std::span<const uint8_t>(data, size), "fuzz");
  if (!texture) return 0;
  FUZZ_CHECK(texture->width > 0 && texture->height > 0);
  FUZZ_CHECK(texture->width <= engine::Images::kMaxDimension && texture->height <= engine::Images::kMaxDimension);
  // The cast comes first so that the product is computed in size_t rather than int. A 7 x 5
  // picture must hold 140 bytes, four for each pixel.
  FUZZ_CHECK(texture->rgba.size() == static_cast<size_t>(texture->width) * texture->height * 4);
  return 0;
}
