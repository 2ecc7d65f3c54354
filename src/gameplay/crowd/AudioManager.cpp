/*
 * Plays sound effects by name, through audio sources that are built once at creation, one for each
 * entry in the list. Play and Pause both go through Prepare, which finds the entry and redraws its
 * volume and pitch before the source is used. OnCreate has to run first: until then an entry has
 * no source, and a request gets no further than the look-up.
 */
#include "gameplay/crowd/AudioManager.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/GameObject.h"

KV_DESCRIBE_RECORD(Sound, "Sound") {
  type.Field("name", &Sound::name);
  type.Field("clip", &Sound::clip);
  type.Field("volume", &Sound::volume);
  type.Field("volumeVariance", &Sound::volumeVariance);
  type.Field("pitch", &Sound::pitch);
  type.Field("pitchVariance", &Sound::pitchVariance);
  type.Field("loop", &Sound::loop);
  type.Field("mixerGroup", &Sound::mixerGroup);
}

KV_DESCRIBE(AudioManager, "AudioManager", engine::Component) {
  type.Field("mixerGroup", &AudioManager::mixerGroup);
  type.Field("sounds", &AudioManager::sounds);
  type.Op("Play", &AudioManager::Play);
  type.Op("Pause", &AudioManager::Pause);
}

void AudioManager::OnCreate() {
  // A later manager removes its own object and returns before adding sources, so the first one
  // keeps its place.
  if (instance && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::KeepAcrossSceneLoads(gameObject());
  for (Sound& s : sounds) {
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    s.source = source;
    source->SetClip(s.clip);
    source->SetLoop(s.loop);
    source->SetOutputAudioMixerGroup(mixerGroup);
  }
}

Sound* AudioManager::Prepare(const std::string& sound) {
  Sound* found = nullptr;
  // The first entry with the name wins; a later duplicate cannot be reached.
  for (Sound& s : sounds)
    if (s.name == sound) {
      found = &s;
      break;
    }
  if (!found) {
    engine::Log::Warning("Sound: " + sound + " not found!");
    return nullptr;
  }
  if (engine::AudioSource* source = found->source.get()) {
    // With volume 0.75 and variance 0.1 the factor lies between 0.95 and 1.05, giving about 0.71
    // to 0.79.
    source->SetVolume(found->volume * (1.f + engine::Random::Range(-found->volumeVariance / 2.f, found->volumeVariance / 2.f)));
    source->SetPitch(found->pitch * (1.f + engine::Random::Range(-found->pitchVariance / 2.f, found->pitchVariance / 2.f)));
  }
  return found;
}

void AudioManager::Play(std::string sound) {
  if (Sound* s = Prepare(sound))
    if (s->source) s->source->Play();
}

void AudioManager::Pause(std::string sound) {
  if (Sound* s = Prepare(sound))
    if (s->source) s->source->Pause();
}
