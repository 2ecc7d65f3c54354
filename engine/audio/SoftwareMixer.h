#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

/// The playing state of one AudioSource, shared by the source and the mixer. Touch it only with
/// the mixer's lock held: the device renders from its own thread.
struct AudioVoice {
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1;
    double position = 0;
  };
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> output;  // none: straight to the output
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playing = false;  // the clip itself (one-shots come on top)
  bool paused = false;
  double position = 0;  // in frames of the clip
  std::vector<OneShot> oneShots;
  double clock = 0;  // real time up to which the frame clock has advanced it

  bool audible() const { return !paused && (playing || !oneShots.empty()); }
};

/// Mixes every playing source into interleaved float frames. The front end's audio device pulls
/// from Render on its own thread; tests call it directly. Without a device, sources advance on
/// real time each frame, so that they still end and free themselves.
class SoftwareMixer {
 public:
  static SoftwareMixer& Instance();

  /// Guards every voice and every mixer level.
  std::mutex& mutex() { return mutex_; }

  std::shared_ptr<AudioVoice> AddVoice();
  void RemoveVoice(const AudioVoice* voice);

  /// Replaces `out` (frames x channels values) with the mix at `sampleRate`, and moves the playing
  /// sources on by that many frames. Source volume, group levels and pitch (by linear
  /// resampling) apply; the sum is clamped to [-1, 1].
  void Render(float* out, int frames, int channels, int sampleRate);

  /// Set by the front end while a device pulls: then only Render moves sources on.
  void SetDeviceAttached(bool attached);
  bool deviceAttached() const;

  /// Moves a voice on by `seconds` without sound (the clock without a device). Lock held.
  static void Advance(AudioVoice& voice, double seconds);

  size_t voiceCount() const;

 private:
  SoftwareMixer() = default;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<AudioVoice>> voices_;
  std::atomic<bool> deviceAttached_ = false;
};

}  // namespace engine
