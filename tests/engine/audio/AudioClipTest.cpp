/*
 * Builds WAV files byte by byte in memory and checks what AudioClip makes of them. Put and Tag
 * write the fields, Wav assembles them into a whole file, and the tests hand the result to
 * FromWav, intact, malformed or cut short. The last test goes through the disk instead, from
 * EncodeWav16 to LoadWav. Decoded samples are compared as floats between -1 and 1, and refusals by
 * the text of the AudioClipError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/AudioClip.h"

namespace {

using engine::AudioClip;
using engine::AudioClipError;
using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, as WAV stores its numbers: 0xFFFE in two bytes
// becomes FE FF.
void Put(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes exactly four characters, so a shorter name needs its padding, as in "fmt " with a space.
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV with a fmt chunk of `fmtSize` (16 or 40 for the extensible form) and raw sample bytes.
Bytes Wav(uint16_t tag, int channels, int rate, int bits, const Bytes& data, bool extensible = false) {
  Bytes b;
  Tag(b, "RIFF");
  Put(b, 0, 4);  // patched below
  Tag(b, "WAVE");
  Tag(b, "LIST");  // an unrelated chunk of odd size, padded, before the format
  // The size says 3 though four bytes follow: RIFF pads odd chunks without counting the pad. A
  // reader that skips only three bytes misses the format chunk.
  Put(b, 3, 4);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  Tag(b, "fmt ");
  Put(b, extensible ? 40 : 16, 4);
  Put(b, extensible ? 0xFFFE : tag, 2);
  Put(b, static_cast<uint32_t>(channels), 2);
  Put(b, static_cast<uint32_t>(rate), 4);
  Put(b, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  Put(b, static_cast<uint32_t>(channels * bits / 8), 2);
  Put(b, static_cast<uint32_t>(bits), 2);
  // The extension has 22 bytes: valid bits (2), channel mask (4) and a 16-byte format identifier.
  // The real format tag sits in the first two bytes of that identifier, since the usual place
  // holds 0xFFFE.
  if (extensible) {
    Put(b, 22, 2);
    Put(b, static_cast<uint32_t>(bits), 2);
    Put(b, 0, 4);
    Put(b, tag, 2);
    b.insert(b.end(), 14, 0);
  }
  Tag(b, "data");
  Put(b, static_cast<uint32_t>(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  // The RIFF size leaves out the first eight bytes, the tag and the size itself. It is only known
  // once everything is written, hence the patch.
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

Bytes FloatBytes(std::initializer_list<float> values) {
  Bytes b;
  for (float f : values) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put(b, u, 4);
  }
  return b;
}

TEST(AudioClip, DecodesEverySampleFormat) {
  struct Case {
    const char* what;
    Bytes wav;
    int channels;
    std::vector<float> expected;
  };
  // Integer samples are divided by half their range. 8-bit samples are unsigned around 128, so 255
  // gives 127/128; the others are signed, so the 16-bit bytes 00 40 are 16384/32768 = 0.5, and the
  // 24-bit bytes 00 00 C0 give -0.5.
  const Case cases[] = {
      {"8-bit unsigned", Wav(1, 1, 8000, 8, {0, 128, 255}), 1, {-1.f, 0.f, 127.f / 128.f}},
      {"16-bit", Wav(1, 1, 22050, 16, {0x00, 0x80, 0x00, 0x00, 0x00, 0x40}), 1, {-1.f, 0.f, 0.5f}},
      {"24-bit", Wav(1, 1, 44100, 24, {0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F}), 1, {-0.5f, 8388607.f / 8388608.f}},
      {"32-bit", Wav(1, 1, 44100, 32, {0, 0, 0, 0x40, 0, 0, 0, 0x80}), 1, {0.5f, -1.f}},
      {"float", Wav(3, 2, 48000, 32, FloatBytes({0.25f, -0.75f})), 2, {0.25f, -0.75f}},
      {"extensible 16-bit stereo", Wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0xC0}, true), 2, {0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::FromWav(c.wav, "clip");
    EXPECT_EQ(clip->channels(), c.channels);
    // samples() counts frames, not values: two values in stereo are one sample.
    EXPECT_EQ(clip->samples(), static_cast<int>(c.expected.size()) / c.channels);
    ASSERT_EQ(clip->data().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->data()[i], c.expected[i]);
  }
}

TEST(AudioClip, RefusesWhatItCannotPlay) {
  Bytes good = Wav(1, 1, 22050, 16, {0, 0});
  // The last ten bytes are the tag, the size and the two sample bytes of the data chunk.
  Bytes noData(good.begin(), good.end() - 10);  // cut inside the data chunk's header
  const std::pair<const char*, Bytes> cases[] = {
      {"not a WAV file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"no data chunk", noData},
      {"unsupported sample format 2", Wav(2, 1, 22050, 16, {0, 0})},
      {"unsupported sample size of 12 bits", Wav(1, 1, 22050, 12, {0, 0})},
      {"channel count", Wav(1, 0, 22050, 16, {})},
      {"sample rate", Wav(1, 1, 0, 16, {0, 0})},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Caught by hand rather than with EXPECT_THROW, because the message must name both the reason
    // and the clip.
    try {
      AudioClip::FromWav(bytes, "bad");
      ADD_FAILURE() << "accepted";
    } catch (const AudioClipError& e) {
      EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad: "), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClip, TakesWhatATruncatedFileHolds) {
  Bytes wav = Wav(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0x40, 0x00, 0x40});
  // The header still announces six bytes of data but three are left; at two bytes a frame that
  // makes one frame, and the odd byte is dropped.
  wav.resize(wav.size() - 3);  // a writer that died mid-sample: one whole frame and a half
  auto clip = AudioClip::FromWav(wav, "cut");
  EXPECT_EQ(clip->samples(), 1);
}

TEST(AudioClip, LoadsAFileWrittenByTheEncoder) {
  auto dir = std::filesystem::temp_directory_path() / ("kelvora-clip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<float> samples = {0.f, 0.5f, -0.5f, 1.f, -1.f, 2.f};
  auto bytes = engine::EncodeWav16(samples, 2, 22050);
  {
    // The inner scope closes the stream, so the file is complete on disk before it is loaded.
    std::ofstream out(dir / "pop.wav", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto clip = AudioClip::LoadWav(dir / "pop.wav");
  EXPECT_EQ(clip->name(), "pop");
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 3);
  // One step of a 16-bit sample is about 0.00003, so the tolerance allows for rounding and little
  // more.
  EXPECT_NEAR(clip->data()[1], 0.5f, 1e-4);
  EXPECT_NEAR(clip->data()[5], 1.f, 1e-4);  // clamped on the way out
  EXPECT_FLOAT_EQ(clip->length(), 3.f / 22050.f);
  EXPECT_THROW(AudioClip::LoadWav(dir / "missing.wav"), AudioClipError);
  std::filesystem::remove_all(dir);
}

}  // namespace
