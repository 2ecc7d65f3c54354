#pragma once
#include <SDL.h>

namespace kelvora::app::frontend {

/// The sound card: an SDL audio device whose thread pulls stereo float frames from the software
/// mixer. While it is open only the device moves the playing sources on.
class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Opens the default device (starting SDL's audio subsystem); false (logged) when there is none.
  bool Open(int sampleRate = 48000, int bufferFrames = 1024);
  void Close();
  bool isOpen() const { return device_ != 0; }
  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  static void Pull(void* self, Uint8* stream, int bytes);
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  bool startedSubsystem_ = false;
};

}  // namespace kelvora::app::frontend
