/*
 * Turns WAV bytes into clips of float samples, and float samples back into 16-bit WAV bytes.
 * Loading from a file or from memory ends in one decoder, which walks the RIFF chunks, checks the
 * format completely and only then converts samples one by one. The decoder hands its result to
 * Create, which checks the channel count, rate and sample count again for callers that bring their
 * own samples. Bad input is reported by throwing AudioClipError, with the source's name in front
 * of the message.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Files.h"

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

// Builds the value byte by byte, so little-endian file data reads the same on any host and at any
// alignment.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int frequency = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Relies on DecodeWav having checked the tag and bit depth: a float that is not 32 bits is read as
// 64, and PCM outside the listed cases as 32. Integer samples are divided by half their range, so
// 16-bit -32768 gives -1 and 32767 gives just under 1. NaN and infinity become silence.
float DecodeSample(const uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bits == 32) {
      float v;
      uint32_t u = U32(p);
      std::memcpy(&v, &u, sizeof v);
      return std::isfinite(v) ? v : 0.f;
    }
    uint64_t u = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return std::isfinite(v) ? static_cast<float>(v) : 0.f;
  }
  switch (f.bits) {
    case 8: return (static_cast<float>(p[0]) - 128.f) / 128.f;  // 8-bit WAV is unsigned
    case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.f;
    case 24: {
      // The three bytes go into the top of the word so that the shift back down extends the sign:
      // FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v) / 8388608.f;
    }
    default: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.f;
  }
}

}  // namespace

// Samples count all channels together: 88200 samples in 2 channels make 44100 frames. An empty
// vector is accepted and gives a clip of 0 frames.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency, std::vector<float> samples) {
  if (channels < 1 || channels > kMaxChannels) throw AudioClipError(name + ": channel count must be 1 to 8");
  if (frequency < 1 || frequency > kMaxFrequency) throw AudioClipError(name + ": sample rate must be 1 to 384000 Hz");
  if (samples.size() % static_cast<size_t>(channels) != 0)
    throw AudioClipError(name + ": sample count is not a multiple of the channel count");
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->frames_ = static_cast<int>(samples.size() / static_cast<size_t>(channels));
  clip->data_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name) {
  return DecodeWav(bytes, name, name);
}

// The name goes to the clip, while source only labels errors, so LoadWav can show a full path
// there and still name the clip by its stem.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> bytes, std::string name, const std::string& source) {
  auto fail = [&](const std::string& what) -> AudioClipError {
    return AudioClipError(source + ": " + what + " (expected a RIFF/WAVE file of PCM or float samples)");
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    throw fail("not a WAV file");

  Format format;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  // Each step needs a whole 8-byte chunk header. Unknown chunks are skipped, and the walk stops at
  // the first data chunk, so the format chunk has to come before it.
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    size_t size = U32(chunk + 4);
    size_t available = bytes.size() - (at + 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > available) throw fail("format chunk is too short");
      const uint8_t* p = chunk + 8;
      format.tag = U16(p);
      format.channels = U16(p + 2);
      // Capped before the cast so that a huge rate cannot turn negative; the range check below
      // then refuses it.
      format.frequency = static_cast<int>(std::min<uint32_t>(U32(p + 4), 0x7fffffff));
      format.blockAlign = U16(p + 12);
      format.bits = U16(p + 14);
      if (format.tag == kFormatExtensible) {
        if (size < 40) throw fail("extensible format chunk is too short");
        format.tag = U16(p + 24);  // the first two bytes of the sub-format GUID carry the plain tag
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Streaming writers leave the size open or too large: take what the file holds.
      data = chunk + 8;
      dataSize = std::min(size, available);
      break;
    }
    if (size > available) break;
    // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);  // chunks are padded to an even length
  }
  if (!haveFormat) throw fail("no format chunk");
  if (!data) throw fail("no data chunk");
  if (format.tag != kFormatPcm && format.tag != kFormatFloat)
    throw fail("unsupported sample format " + std::to_string(format.tag));
  const bool bitsOk = format.tag == kFormatPcm
                          ? (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32)
                          : (format.bits == 32 || format.bits == 64);
  if (!bitsOk) throw fail("unsupported sample size of " + std::to_string(format.bits) + " bits");
  if (format.channels < 1 || format.channels > kMaxChannels) throw fail("channel count must be 1 to 8");
  if (format.frequency < 1 || format.frequency > kMaxFrequency) throw fail("sample rate must be 1 to 384000 Hz");
  const int sampleBytes = format.bits / 8;
  // With at least one channel and one byte a sample, this equality also keeps the block size from
  // being zero in the division below.
  if (format.blockAlign != sampleBytes * format.channels) throw fail("block size does not match the sample format");

  // An incomplete last frame is dropped: 10 bytes with a block size of 4 give 2 frames.
  const size_t frames = dataSize / static_cast<size_t>(format.blockAlign);
  // Bounds the total of samples, not just frames, to the range of an int, so Create's frame count
  // fits; in stereo the limit is 1073741823 frames.
  if (frames > 0x7fffffff / static_cast<size_t>(format.channels)) throw fail("too long");
  std::vector<float> samples(frames * static_cast<size_t>(format.channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = DecodeSample(data + i * static_cast<size_t>(sampleBytes), format);
  return Create(std::move(name), format.channels, format.frequency, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  try {
    bytes = Files::ReadAllBytes(file);
  } catch (const FileError& e) {
    throw AudioClipError(file.string() + ": cannot be opened (" + e.what() + ")");
  }
  return DecodeWav(bytes, file.stem().string(), file.string());
}

// Writes the fixed 44-byte header and then the samples, all through one running position, so the
// order of the calls below is the file's layout.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int frequency) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out(44 + dataBytes);
  size_t at = 0;
  auto put16 = [&](uint32_t v) {
    out[at++] = static_cast<uint8_t>(v);
    out[at++] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xffff);
    put16(v >> 16);
  };
  auto tag = [&](const char (&t)[5]) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(t[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
  // make 200 data bytes and a size of 236.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kFormatPcm);
  put16(static_cast<uint32_t>(channels));
  put32(static_cast<uint32_t>(frequency));
  put32(static_cast<uint32_t>(frequency * channels * 2));
  put16(static_cast<uint32_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (float s : samples) {
    // Clamping first keeps louder samples from wrapping round in 16 bits. Scaling by 32767 maps 1
    // to 32767 and -1 to -32767; DecodeSample divides by 32768, so a full-scale sample comes back
    // as about 0.99997.
    float c = std::clamp(s, -1.f, 1.f);
    put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
  }
  return out;
}

}  // namespace engine
