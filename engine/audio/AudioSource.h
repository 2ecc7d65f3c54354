#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SoftwareMixer.h"
#include "engine/reflect/Describe.h"

namespace engine {

/// Plays a clip through a mixer group: volume (0 to 1), pitch (speed and tone; 0 to 3), loop.
/// Disabling the component or deactivating its object stops it.
class AudioSource : public Component {
  KV_COMPONENT(AudioSource)
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip() const;
  /// A new clip stops the one playing.
  void SetClip(const std::shared_ptr<AudioClip>& clip);
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(const std::shared_ptr<AudioMixerGroup>& group);
  float volume() const;
  void SetVolume(const float& value);
  float pitch() const;
  void SetPitch(const float& value);
  bool loop() const;
  void SetLoop(const bool& value);
  /// Plays the clip whenever the component is enabled.
  bool playOnAwake = false;

  /// Plays the clip from its start.
  void Play();
  /// Holds the position; UnPause goes on from there.
  void Pause();
  void UnPause();
  /// Ends the clip and every one-shot; the position goes back to the start.
  void Stop();
  /// Plays `clip` once on top of whatever plays, at volume x `volumeScale`; Stop ends it too.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);
  /// True while the clip or a one-shot plays and the source is not paused.
  bool isPlaying() const;
  /// Position in the clip, in frames and in seconds.
  int timeSamples() const;
  float time() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void CatchUp();  // the frame clock: lock held
  std::shared_ptr<AudioVoice> voice_;
};

}  // namespace engine
