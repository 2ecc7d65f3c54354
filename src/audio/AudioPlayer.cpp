/*
 * Starts the background music in the start step and plays short effects on a pool of sources. The
 * shorter PlaySFX overloads end in the three-argument one, which picks the source, and both ways
 * to play music end in the PlayMusic that takes a clip. Missing sources are skipped without a
 * report.
 */
#include "audio/AudioPlayer.h"

#include "engine/base/Random.h"

namespace Kelvora::Audio {

KV_DESCRIBE(AudioPlayer, "Kelvora.Audio.AudioPlayer", engine::Component) {
  type.Field("musicAudioSource", &AudioPlayer::musicAudioSource);
  type.Field("sfxAudioSourcePool", &AudioPlayer::sfxAudioSourcePool);
  type.Field("bgmClip", &AudioPlayer::bgmClip);
  type.Field("buttonClip", &AudioPlayer::buttonClip);
  // The casts pick one overload each, since the bare name would be ambiguous.
  type.Op("PlayMusic", static_cast<void (AudioPlayer::*)()>(&AudioPlayer::PlayMusic));
  type.Op("PlaySFX", static_cast<void (AudioPlayer::*)(float)>(&AudioPlayer::PlaySFX));
}

void AudioPlayer::OnCreate() {
  // The base step comes first: the test below relies on the instance being settled by then.
  Singleton::OnCreate();
  // A rejected duplicate is on its way out; keeping it would keep its whole scene root alive.
  if (instance() == this) engine::KeepAcrossSceneLoads(gameObject());
}

void AudioPlayer::OnStart() { PlayMusic(bgmClip); }

void AudioPlayer::PlayMusic() { PlayMusic(bgmClip); }

void AudioPlayer::PlayMusic(const std::shared_ptr<engine::AudioClip>& clip) {
  engine::AudioSource* source = musicAudioSource.get();
  if (!source) return;
  source->SetClip(clip);
  source->SetPitch(1.f);
  source->Play();
}

void AudioPlayer::PlaySFX(float pitch) { PlaySFX(buttonClip, pitch, false); }

void AudioPlayer::PlaySFX(float startPitch, float endPitch) {
  PlaySFX(buttonClip, engine::Random::Range(startPitch, endPitch), false);
}

void AudioPlayer::PlaySFX(const std::shared_ptr<engine::AudioClip>& clip, float pitch, bool force) {
  if (force) {
    if (!sfxAudioSourcePool.empty())
      if (engine::AudioSource* first = sfxAudioSourcePool.front().get()) first->PlayOneShot(clip, pitch);
    return;
  }
  for (auto& ref : sfxAudioSourcePool) {
    engine::AudioSource* source = ref.get();
    // A busy source is left alone, since a new clip and pitch would cut into the sound it is
    // playing.
    if (!source || source->isPlaying()) continue;
    source->SetClip(clip);
    source->SetPitch(pitch);
    source->Play();
    return;
  }
}

}  // namespace Kelvora::Audio
