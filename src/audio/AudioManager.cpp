/*
 * Applies two volume levels to mixer parameters and keeps them in the preferences. The start step
 * loads each level and sends it to the mixer; the update methods send a new level there and store
 * it too. Fades write the mixer's music parameter alone, so musicValue remains the level to come
 * back to.
 */
#include "audio/AudioManager.h"

#include <cmath>

#include "engine/platform/Prefs.h"

namespace Kelvora::Audio {

KV_DESCRIBE(AudioManager, "Kelvora.Audio.AudioManager", engine::Component) {
  type.Field("audioMixer", &AudioManager::audioMixer);
  type.Field("musicMixerParameter", &AudioManager::musicMixerParameter);
  type.Field("sfxMixerParameter", &AudioManager::sfxMixerParameter);
  type.Field("musicPrefsKey", &AudioManager::musicPrefsKey);
  type.Field("musicValue", &AudioManager::musicValue);
  type.Field("musicDefaultValue", &AudioManager::musicDefaultValue);
  type.Field("sfxPrefsKey", &AudioManager::sfxPrefsKey);
  type.Field("sfxValue", &AudioManager::sfxValue);
  type.Field("sfxDefaultValue", &AudioManager::sfxDefaultValue);
  type.Op("UpdateMusicVol", &AudioManager::UpdateMusicVol);
  type.Op("UpdateSFXVol", &AudioManager::UpdateSFXVol);
  type.Op("MuteMusic", &AudioManager::MuteMusic);
}

void AudioManager::OnStart() {
  // Whatever musicValue held before is replaced here, by the stored level or by the default.
  musicValue = engine::Prefs::GetFloat(musicPrefsKey, musicDefaultValue);
  SetLevel(musicMixerParameter, musicValue);
  sfxValue = engine::Prefs::GetFloat(sfxPrefsKey, sfxDefaultValue);
  SetLevel(sfxMixerParameter, sfxValue);
}

void AudioManager::UpdateMusicVol(float value) {
  musicValue = value;
  SetLevel(musicMixerParameter, value);
  engine::Prefs::SetFloat(musicPrefsKey, value);
  engine::Prefs::SaveOrKeep();
}

void AudioManager::UpdateSFXVol(float value) {
  sfxValue = value;
  SetLevel(sfxMixerParameter, value);
  engine::Prefs::SetFloat(sfxPrefsKey, value);
  engine::Prefs::SaveOrKeep();
}

void AudioManager::MuteMusic(bool mute) {
  const float m = musicValue;
  // Both ends come from musicValue and silence, not from what the mixer holds at the moment.
  const float begin = mute ? m : engine::AudioMixer::kSilentDb;
  const float end = mute ? engine::AudioMixer::kSilentDb : m;
  // Ten steps of 0.1 s: from 0 dB down to -80 dB each step is -8 dB. The sign of the step gives
  // the direction.
  StartCoroutine(Fade(begin, end, (end - begin) / 10.f, 0.1f));
}

void AudioManager::SetLevel(const std::string& parameter, float value) {
  // Without a mixer nothing is applied, yet the update methods still remember and store the level.
  if (audioMixer) audioMixer->SetFloat(parameter, value);
}

engine::Coroutine AudioManager::Fade(float begin, float end, float step, float interval) {
  // Each level is begin + i * step rather than a running sum, and a level within rounding of the
  // end is the end: summed floats can step past it and stop one level short (unmuting would then
  // stay a step quieter than the player's level).
  const float tolerance = std::abs(step) * 1e-3f;
  for (long long i = 0;; ++i) {
    float current = begin + static_cast<float>(i) * step;
    if (step != 0 && std::abs(current - end) <= tolerance) current = end;
    SetLevel(musicMixerParameter, current);
    // Looks one step ahead, so the coroutine ends right after the last level instead of waiting
    // once more. Going from 0 to -80, i = 10 gives -80 and the next would be -88, past the end.
    const float next = begin + static_cast<float>(i + 1) * step;
    if ((step > 0 && next > end + tolerance) || (step < 0 && next < end - tolerance)) co_return;
    co_await engine::WaitForSecondsRealtime(interval);
  }
}

}  // namespace Kelvora::Audio
