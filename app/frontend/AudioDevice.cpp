/*
 * Feeds the software mixer's output to an SDL audio device. Open starts playback, after which
 * SDL's audio thread calls Pull for each buffer and Pull has the mixer fill it. The granted rate
 * and channel count are stored before the device is unpaused, because Pull reads them on that
 * thread.
 */
#include "app/frontend/AudioDevice.h"

#include <string>

#include "engine/audio/SoftwareMixer.h"
#include "engine/base/Log.h"

namespace kelvora::app::frontend {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(int sampleRate, int bufferFrames) {
  if (device_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::Log::Warning(std::string("no sound: SDL audio could not start (") + SDL_GetError() + ")");
      return false;
    }
    // Lets Close shut down the subsystem only when this object started it, even if opening the
    // device then fails.
    startedSubsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &AudioDevice::Pull;
  want.userdata = this;
  // Any rate and channel count will do: the mixer renders what the device asks for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device_) {
    engine::Log::Warning(std::string("no sound: no audio device (") + SDL_GetError() + ")");
    return false;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  engine::SoftwareMixer::Instance().SetDeviceAttached(true);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    device_ = 0;
    engine::SoftwareMixer::Instance().SetDeviceAttached(false);
  }
  if (startedSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedSubsystem_ = false;
  }
}

void AudioDevice::Pull(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  const int channels = device->channels_ > 0 ? device->channels_ : 2;
  // A frame holds one float per channel: 8192 bytes in stereo are 1024 frames.
  const int frames = bytes / static_cast<int>(sizeof(float) * channels);
  engine::SoftwareMixer::Instance().Render(reinterpret_cast<float*>(stream), frames, channels, device->rate_);
}

}  // namespace kelvora::app::frontend
