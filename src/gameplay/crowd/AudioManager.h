#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Describe.h"

/// One sound effect of the crowd game and the source that plays it.
struct Sound {
  KV_RECORD(Sound)
  std::string name;
  std::shared_ptr<engine::AudioClip> clip;
  float volume = 0.75f;
  /// Relative spread of the random volume factor.
  float volumeVariance = 0.1f;
  float pitch = 1.f;
  /// Relative spread of the random pitch factor.
  float pitchVariance = 0.1f;
  bool loop = false;
  /// Not consulted: every source goes to the manager's group.
  std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
  /// Made by the manager when it is created.
  engine::Ref<engine::AudioSource> source;
};

/// The crowd game's sound-effect player (not the framework's music manager): one per run, kept
/// across scene loads, a source per sound, each play at a slightly random volume and pitch.
class AudioManager : public engine::Component {
  KV_COMPONENT(AudioManager)
 public:
  /// The one live manager.
  static inline engine::Ref<AudioManager> instance;
  std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
  std::vector<Sound> sounds;

  void Play(std::string sound);
  void Pause(std::string sound);

  void OnCreate() override;

 private:
  Sound* Prepare(const std::string& sound);
};
