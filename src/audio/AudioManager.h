#pragma once
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/audio/AudioMixer.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Audio {

/// The player's two volumes (music and sound effects) as mixer levels in dB: applied to the
/// mixer's exposed parameters and kept in the preference store. -80 dB is silent.
class AudioManager : public Utils::Singleton<AudioManager> {
  KV_COMPONENT(AudioManager)
 public:
  std::shared_ptr<engine::AudioMixer> audioMixer;
  std::string musicMixerParameter;
  std::string sfxMixerParameter;
  std::string musicPrefsKey;
  float musicValue = 0;
  /// Level when none is stored; also what a music toggle switches back to.
  float musicDefaultValue = 0;
  std::string sfxPrefsKey;
  float sfxValue = 0;
  float sfxDefaultValue = 0;

  /// Applies, remembers and flushes the music level.
  void UpdateMusicVol(float value);
  void UpdateSFXVol(float value);
  /// Fades the music out (or back in to `musicValue`) over about a second of real time; neither
  /// `musicValue` nor the stored level changes.
  void MuteMusic(bool mute);

  /// Restores both levels (stored, else the defaults) and applies them; stores nothing.
  void OnStart() override;

 private:
  void SetLevel(const std::string& parameter, float value);
  engine::Coroutine Fade(float begin, float end, float step, float interval);
};

}  // namespace Kelvora::Audio
