#pragma once
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Audio {

/// Plays the background music and the short effects of every screen, on a small pool of sources.
/// Kept across scene loads, so the music runs on through scene changes.
class AudioPlayer : public Utils::Singleton<AudioPlayer> {
  KV_COMPONENT(AudioPlayer)
 public:
  engine::Ref<engine::AudioSource> musicAudioSource;
  /// Tried in order for each effect; when all are busy the effect is dropped.
  std::vector<engine::Ref<engine::AudioSource>> sfxAudioSourcePool;
  std::shared_ptr<engine::AudioClip> bgmClip;
  std::shared_ptr<engine::AudioClip> buttonClip;

  void PlayMusic();
  /// Puts `clip` on the music source at pitch 1 and starts it from the beginning.
  void PlayMusic(const std::shared_ptr<engine::AudioClip>& clip);
  /// The button sound at `pitch`.
  void PlaySFX(float pitch);
  /// The button sound at a pitch drawn from [startPitch, endPitch].
  void PlaySFX(float startPitch, float endPitch);
  /// Plays `clip` on the first free pooled source. With `force`, it plays once on the first source
  /// over whatever that source plays, `pitch` serving as the one-shot's volume scale.
  void PlaySFX(const std::shared_ptr<engine::AudioClip>& clip, float pitch, bool force);

  void OnCreate() override;
  void OnStart() override;
};

}  // namespace Kelvora::Audio
