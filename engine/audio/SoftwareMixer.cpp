/*
 * Adds up the registered voices into an output buffer, resampling each clip to the output rate.
 * Render and Advance are two ways to move the same positions: Render by the frames it mixes,
 * Advance by elapsed seconds without sound. Both use Move to wrap a loop or end a clip, and drop
 * finished one-shots. Render takes the lock itself, while Advance expects its caller to hold it.
 */
#include "engine/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Moves `position` on by `delta` frames of a clip of `frames`; false once a non-looping clip ends.
bool Move(double& position, double delta, int frames, bool loop) {
  position += delta;
  if (position < frames) return true;
  if (!loop || frames <= 0) {
    position = 0;
    return false;
  }
  // fmod handles a step over several loops: position 250 in a clip of 100 frames becomes 50.
  position = std::fmod(position, static_cast<double>(frames));
  return true;
}

// Adds one clip into `out` from `position`; returns false when a non-looping clip has ended.
bool MixClip(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out, int frames,
             int channels) {
  const int n = clip.samples();
  const int clipChannels = clip.channels();
  const float* data = clip.data().data();
  if (n <= 0) return false;
  for (int f = 0; f < frames; ++f) {
    // Checked before each read, so the frame index stays inside the clip even when one step passes
    // its end.
    if (position >= n) {
      if (!loop) return Move(position, 0, n, false);
      position = std::fmod(position, static_cast<double>(n));
    }
    const int i = static_cast<int>(position);
    const float frac = static_cast<float>(position - i);
    // Past the last frame, a loop blends towards its first frame; otherwise the last frame is
    // blended with itself.
    const int j = i + 1 < n ? i + 1 : (loop ? 0 : i);
    const float* a = data + static_cast<size_t>(i) * clipChannels;
    const float* b = data + static_cast<size_t>(j) * clipChannels;
    float* o = out + static_cast<size_t>(f) * channels;
    if (clipChannels == 1) {
      const float s = (a[0] + (b[0] - a[0]) * frac) * gain;
      for (int c = 0; c < channels; ++c) o[c] += s;
    } else if (channels == 1) {
      float sum = 0;
      for (int c = 0; c < clipChannels; ++c) sum += a[c] + (b[c] - a[c]) * frac;
      o[0] += sum / static_cast<float>(clipChannels) * gain;
    } else {
      for (int c = 0; c < channels; ++c) {
        // Extra outputs repeat the clip's channels, so stereo into four gives 0, 1, 0, 1. With
        // fewer outputs, the clip's higher channels are left out.
        const int k = c % clipChannels;
        o[c] += (a[k] + (b[k] - a[k]) * frac) * gain;
      }
    }
    position += step;
  }
  // Ends or wraps a clip that finished exactly with the buffer now, not on the next call.
  return Move(position, 0, n, loop);
}

}  // namespace

SoftwareMixer& SoftwareMixer::Instance() {
  static SoftwareMixer* mixer = new SoftwareMixer();  // never destroyed: a device thread may outlive statics
  return *mixer;
}

std::shared_ptr<AudioVoice> SoftwareMixer::AddVoice() {
  auto voice = std::make_shared<AudioVoice>();
  std::lock_guard lock(mutex_);
  voices_.push_back(voice);
  return voice;
}

void SoftwareMixer::RemoveVoice(const AudioVoice* voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const std::shared_ptr<AudioVoice>& v) { return v.get() == voice; });
}

void SoftwareMixer::Render(float* out, int frames, int channels, int sampleRate) {
  if (!out || frames <= 0 || channels <= 0) return;
  // Cleared before the rate is checked, so a bad rate yields silence rather than old buffer
  // contents.
  std::fill(out, out + static_cast<size_t>(frames) * channels, 0.f);
  if (sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  for (auto& voice : voices_) {
    AudioVoice& v = *voice;
    if (!v.audible()) continue;
    const float gain = v.volume * (v.output ? v.output->EffectiveGain() : 1.f);
    if (v.playing) {
      if (!v.clip) {
        v.playing = false;
      } else {
        // Clip frames per output frame: 22050 Hz into 44100 Hz at pitch 1 gives 0.5.
        const double step = v.pitch * v.clip->frequency() / static_cast<double>(sampleRate);
        v.playing = MixClip(*v.clip, v.position, step, v.loop, gain, out, frames, channels);
      }
    }
    for (auto& shot : v.oneShots) {
      const double step = v.pitch * shot.clip->frequency() / static_cast<double>(sampleRate);
      // A finished shot is only marked by dropping its clip; erasing it here would upset the loop
      // over the vector.
      if (!MixClip(*shot.clip, shot.position, step, false, gain * shot.volumeScale, out, frames, channels))
        shot.clip.reset();
    }
    std::erase_if(v.oneShots, [](const AudioVoice::OneShot& s) { return !s.clip; });
  }
  // Clamping waits for the full sum, so voices at 0.8 and -0.5 give 0.3, and two at 0.8 give 1.
  for (size_t i = 0, n = static_cast<size_t>(frames) * channels; i < n; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void SoftwareMixer::Advance(AudioVoice& v, double seconds) {
  if (!v.audible() || seconds <= 0) return;
  // Half a second at 44100 Hz and pitch 2 moves 44100 frames. A pitch of 0 moves none, so the clip
  // does not end.
  if (v.playing) v.playing = v.clip && Move(v.position, seconds * v.clip->frequency() * v.pitch, v.clip->samples(), v.loop);
  for (auto& shot : v.oneShots)
    if (!Move(shot.position, seconds * shot.clip->frequency() * v.pitch, shot.clip->samples(), false)) shot.clip.reset();
  std::erase_if(v.oneShots, [](const AudioVoice::OneShot& s) { return !s.clip; });
}

void SoftwareMixer::SetDeviceAttached(bool attached) { deviceAttached_ = attached; }

// Read from an atomic without locking, since CatchUp calls it with the mutex held.
bool SoftwareMixer::deviceAttached() const { return deviceAttached_; }

size_t SoftwareMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

}  // namespace engine
