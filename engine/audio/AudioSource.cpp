/*
 * Controls one voice that is shared with the software mixer, which reads and moves the same state
 * while rendering. Methods take the mixer's lock before touching the voice. With a device
 * attached, Render moves playback on; without one, CatchUp advances the voice by the real time
 * since its last call. Operations that start, hold or resume sound call CatchUp before changing
 * state, so that elapsed time is counted under the old state.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/Describe.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {
double Now() {
  Runtime* r = Runtime::Current();
  return r ? r->realTime() : 0;
}
SoftwareMixer& Mixer() { return SoftwareMixer::Instance(); }
}  // namespace

KV_DESCRIBE(AudioSource, "engine.AudioSource", Component) {
  type.Property("clip", &AudioSource::clip, &AudioSource::SetClip);
  type.Property("output", &AudioSource::outputAudioMixerGroup, &AudioSource::SetOutputAudioMixerGroup);
  type.Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
  type.Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch);
  type.Property("loop", &AudioSource::loop, &AudioSource::SetLoop);
  type.Field("playOnAwake", &AudioSource::playOnAwake);
  type.Op("Play", &AudioSource::Play);
  type.Op("Pause", &AudioSource::Pause);
  type.Op("UnPause", &AudioSource::UnPause);
  type.Op("Stop", &AudioSource::Stop);
}

// AddVoice and RemoveVoice lock the mutex themselves, so neither may be called with it held.
AudioSource::AudioSource() : voice_(Mixer().AddVoice()) {}

AudioSource::~AudioSource() { Mixer().RemoveVoice(voice_.get()); }

std::shared_ptr<AudioClip> AudioSource::clip() const {
  std::lock_guard lock(Mixer().mutex());
  return voice_->clip;
}

void AudioSource::SetClip(const std::shared_ptr<AudioClip>& clip) {
  std::lock_guard lock(Mixer().mutex());
  // Setting the same clip again leaves playback and position alone. One-shots carry on in either
  // case.
  if (voice_->clip == clip) return;
  voice_->clip = clip;
  voice_->playing = false;
  voice_->position = 0;
}

std::shared_ptr<AudioMixerGroup> AudioSource::outputAudioMixerGroup() const {
  std::lock_guard lock(Mixer().mutex());
  return voice_->output;
}

void AudioSource::SetOutputAudioMixerGroup(const std::shared_ptr<AudioMixerGroup>& group) {
  std::lock_guard lock(Mixer().mutex());
  voice_->output = group;
}

float AudioSource::volume() const {
  std::lock_guard lock(Mixer().mutex());
  return voice_->volume;
}

void AudioSource::SetVolume(const float& value) {
  std::lock_guard lock(Mixer().mutex());
  voice_->volume = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
}

float AudioSource::pitch() const {
  std::lock_guard lock(Mixer().mutex());
  return voice_->pitch;
}

void AudioSource::SetPitch(const float& value) {
  std::lock_guard lock(Mixer().mutex());
  CatchUp();  // time played so far counts at the old pitch
  voice_->pitch = std::isnan(value) ? 1.f : std::clamp(value, 0.f, 3.f);
}

bool AudioSource::loop() const {
  std::lock_guard lock(Mixer().mutex());
  return voice_->loop;
}

void AudioSource::SetLoop(const bool& value) {
  std::lock_guard lock(Mixer().mutex());
  voice_->loop = value;
}

void AudioSource::Play() {
  std::lock_guard lock(Mixer().mutex());
  // Brings the clock to now before the restart. Otherwise the next CatchUp would add the time
  // since the last one and skip the clip's beginning.
  CatchUp();
  voice_->paused = false;
  voice_->position = 0;
  voice_->playing = voice_->clip != nullptr;
}

void AudioSource::Pause() {
  std::lock_guard lock(Mixer().mutex());
  CatchUp();
  // A silent source is not marked paused.
  if (voice_->audible()) voice_->paused = true;
}

void AudioSource::UnPause() {
  std::lock_guard lock(Mixer().mutex());
  // Runs while the voice is still paused, when Advance moves nothing but the clock still goes
  // forward. After a 5 s pause the clip thus resumes where it stopped, not 5 s further on.
  CatchUp();
  voice_->paused = false;
}

void AudioSource::Stop() {
  std::lock_guard lock(Mixer().mutex());
  voice_->playing = false;
  voice_->paused = false;
  voice_->position = 0;
  voice_->oneShots.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip) return;
  std::lock_guard lock(Mixer().mutex());
  CatchUp();
  // Pausing covers the whole voice, so the new shot could not sound while it is set; a held clip
  // goes on as well.
  voice_->paused = false;
  voice_->oneShots.push_back({clip, std::isnan(volumeScale) ? 0.f : std::max(volumeScale, 0.f), 0.0});
}

bool AudioSource::isPlaying() const {
  std::lock_guard lock(Mixer().mutex());
  // Without a device, this lets a clip that ran out since the last frame be reported as ended.
  const_cast<AudioSource*>(this)->CatchUp();
  return voice_->audible();
}

int AudioSource::timeSamples() const {
  std::lock_guard lock(Mixer().mutex());
  const_cast<AudioSource*>(this)->CatchUp();
  return static_cast<int>(voice_->position);
}

float AudioSource::time() const {
  std::lock_guard lock(Mixer().mutex());
  const_cast<AudioSource*>(this)->CatchUp();
  return voice_->clip ? static_cast<float>(voice_->position / voice_->clip->frequency()) : 0.f;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnUpdate() {
  std::lock_guard lock(Mixer().mutex());
  CatchUp();
}

// Must not lock, since callers already hold the non-recursive mutex. The clock moves even while a
// device is attached, so that detaching it does not add the time Render has already played.
void AudioSource::CatchUp() {
  const double now = Now();
  if (!Mixer().deviceAttached()) SoftwareMixer::Advance(*voice_, now - voice_->clock);
  voice_->clock = now;
}

}  // namespace engine
