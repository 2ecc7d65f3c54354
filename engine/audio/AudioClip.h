#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

/// A WAV that cannot be decoded; the message says what is wrong with it.
class AudioClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Decoded sound: interleaved float samples in [-1, 1]. Immutable once made, so the mixing thread
/// reads it without locking; shared by every source that plays it.
class AudioClip {
 public:
  /// `samples` holds frames x channels values, interleaved.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<float> samples);
  /// Decodes a RIFF/WAVE file: PCM 8, 16, 24 or 32 bits, or 32/64-bit float; throws AudioClipError.
  static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name);
  /// Reads and decodes a WAV file; the clip is named after the file's stem.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  /// Length in frames (one sample per channel).
  int samples() const { return frames_; }
  /// Length in seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.f; }
  const std::vector<float>& data() const { return data_; }
  float Sample(int frame, int channel) const { return data_[static_cast<size_t>(frame) * channels_ + channel]; }

 private:
  AudioClip() = default;
  static std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, std::string name, const std::string& source);
  std::string name_;
  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
  std::vector<float> data_;
};

/// 16-bit PCM WAV bytes of interleaved float samples (clamped): for tools and tests.
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int frequency);

}  // namespace engine
