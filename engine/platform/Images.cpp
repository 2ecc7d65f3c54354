/*
 * Moves pictures between encoded bytes and RGBA textures through the stb libraries. On the way in,
 * a file or string view is reduced to a byte span, screened by JpegTablesFit, decoded and copied
 * into a Texture, which may then be wrapped in a Sprite. On the way out, Valid checks the texture
 * and the stb writers push their output through Append into a vector. Failures come back as a null
 * pointer or an empty vector, and the file writer relies on the latter.
 */
#include "engine/platform/Images.h"

#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

// Third-party single-file code: its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// The macro is what the decoder enforces and the constant is what callers see, so changing one
// without the other stops the build.
static_assert(engine::Images::kMaxDimension == STBI_MAX_DIMENSIONS);

namespace engine {

namespace {

// Called by the stb writers, possibly many times for one picture, so it must append and not
// replace; context is the vector whose address the encoders pass.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

bool Valid(const Texture& t) {
  // The writers get a bare pointer and trust the dimensions, so the size must match exactly: 2x3
  // needs 24 bytes. The cast comes first so that the product is computed in size_t and not in int.
  return t.width > 0 && t.height > 0 && t.rgba.size() == static_cast<size_t>(t.width) * t.height * 4;
}

// The JPEG decoder writes past its tables when a Huffman table declares more than 256 codes:
// such a file is refused before it gets there. Walks the markers, the entropy-coded data between
// scans included (a progressive file may define tables after its first scan).
bool JpegTablesFit(std::span<const uint8_t> b) {
  // True means only that this check has no objection; other formats and broken files are left for
  // the decoder to judge.
  if (b.empty() || b[0] != 0xFF) return true;  // not a JPEG (fill bytes may come before its start)
  size_t at = 0;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) {  // entropy-coded data: on to the next marker
      ++at;
      continue;
    }
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    // FF 00 is a data byte of FF escaped inside a scan; restart markers and the start of image
    // also stand alone, so the walk resumes right after them.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9) return true;  // end of image
    if (at + 2 > b.size()) return true;
    // Big-endian, and it counts its own two bytes: 00 43 is 67, so the segment ends 67 bytes after
    // this position. The minimum of 2 below keeps the walk moving forward when a file declares 0
    // or 1.
    const size_t length = static_cast<size_t>(b[at]) << 8 | b[at + 1];
    const size_t end = at + std::max<size_t>(length, 2);
    if (marker == 0xC4) {
      // As the decoder reads it: every table that starts inside the segment, and past the end
      // of the file every byte reads as 0.
      for (size_t t = at + 2; t < end && t < b.size();) {
        size_t codes = 0;
        // A table is one id byte, 16 counts and then one byte per code, so counts adding up to 12
        // make a table of 17 + 12 = 29 bytes.
        for (size_t i = t + 1; i < t + 17 && i < b.size(); ++i) codes += b[i];
        if (codes > 256) return false;
        t += 17 + codes;
      }
    }
    at = std::min(b.size(), end);
  }
  return true;
}

std::string Label(const std::string& name) { return name.empty() ? std::string("image") : "image \"" + name + "\""; }

}  // namespace

std::shared_ptr<Texture> Images::Decode(std::span<const uint8_t> bytes, std::string name) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = nullptr;
  const bool fits = JpegTablesFit(bytes);
  // The decoder takes its length as an int, so larger inputs never reach it. The final 4 asks for
  // RGBA whatever the file holds; channels receives the file's own count and is not used.
  if (fits && !bytes.empty() && bytes.size() <= static_cast<size_t>(INT32_MAX))
    pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Error(Label(name) + " could not be decoded (" + (bytes.empty() ? "no data" : !fits ? "a Huffman table of more than 256 codes" : stbi_failure_reason()) +
               "); only PNG and JPEG are read");
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->name = std::move(name);
  texture->width = w;
  texture->height = h;
  texture->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  // The decoder owns this buffer, so it is released only after assign has copied the pixels.
  stbi_image_free(pixels);
  return texture;
}

std::shared_ptr<Texture> Images::Decode(std::string_view bytes, std::string name) {
  return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                std::move(name));
}

std::shared_ptr<Texture> Images::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("image file \"" + file.string() + "\" could not be opened");
    return nullptr;
  }
  // Stream buffer iterators read raw bytes without skipping whitespace. The extra parentheses keep
  // this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(bytes, file.filename().string());
}

std::shared_ptr<Sprite> Images::MakeSprite(std::shared_ptr<Texture> texture) {
  if (!texture) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = texture->name;
  sprite->rect = {0.f, 0.f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
  sprite->pivot = {0.5f, 0.5f};
  // Moved last, because the name and size above are read through this pointer.
  sprite->texture = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Images::DecodeSprite(std::span<const uint8_t> bytes, std::string name) {
  return MakeSprite(Decode(bytes, std::move(name)));
}

std::vector<uint8_t> Images::EncodePng(const Texture& texture) {
  std::vector<uint8_t> out;
  if (!Valid(texture)) return out;
  // The last argument is the row stride in bytes; rows are packed without padding. A failed write
  // may leave part of the output behind, so it is cleared to keep empty as the one sign of
  // failure.
  if (!stbi_write_png_to_func(&Append, &out, texture.width, texture.height, 4, texture.rgba.data(), texture.width * 4))
    out.clear();
  return out;
}

std::vector<uint8_t> Images::EncodeJpeg(const Texture& texture, int quality) {
  std::vector<uint8_t> out;
  if (!Valid(texture)) return out;
  if (!stbi_write_jpg_to_func(&Append, &out, texture.width, texture.height, 4, texture.rgba.data(), quality))
    out.clear();
  return out;
}

bool Images::WritePng(const Texture& texture, const std::filesystem::path& file) {
  std::vector<uint8_t> png = EncodePng(texture);
  if (png.empty()) {
    Log::Error(Label(texture.name) + " could not be encoded as PNG (" + std::to_string(texture.width) + "x" +
               std::to_string(texture.height) + ")");
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Tested after close, so one check covers a failed open, a short write and an error that shows
  // only when the buffer is flushed.
  if (!out) {
    Log::Error("PNG file \"" + file.string() + "\" could not be written");
    return false;
  }
  return true;
}

}  // namespace engine
