/*
 * Ties two volume sliders to the audio manager's levels and to on/off icons. A slider change or a
 * toggle ends in OnMusicChanged or OnSFXChanged, which passes the value to the manager and then
 * redraws the icon from the slider. References are tested before use, so a screen lacking a
 * slider, an image or the manager still works with what it has.
 */
#include "audio/AudioController.h"

#include "audio/AudioManager.h"

namespace Kelvora::Audio {

KV_DESCRIBE(AudioController, "Kelvora.Audio.AudioController", engine::Component) {
  type.Field("musicSlider", &AudioController::musicSlider);
  type.Field("sfxSlider", &AudioController::sfxSlider);
  type.Field("musicImage", &AudioController::musicImage);
  type.Field("sfxImage", &AudioController::sfxImage);
  type.Field("musicOn", &AudioController::musicOn);
  type.Field("musicOff", &AudioController::musicOff);
  type.Field("sfxOn", &AudioController::sfxOn);
  type.Field("sfxOff", &AudioController::sfxOff);
  type.Op("ToggleMusic", &AudioController::ToggleMusic);
  type.Op("ToggleSFX", &AudioController::ToggleSFX);
  type.Op("OnMusicChanged", &AudioController::OnMusicChanged);
  type.Op("OnSFXChanged", &AudioController::OnSFXChanged);
}

void AudioController::OnEnable() {
  if (musicSlider) Subscribe(musicSlider->valueChanged, &AudioController::OnMusicChanged, musicSlider.get());
  if (sfxSlider) Subscribe(sfxSlider->valueChanged, &AudioController::OnSFXChanged, sfxSlider.get());
  // Showing the levels is no change of them: nothing to set again, and no preferences written
  // (with their flush to disk) each time the screen opens.
  if (AudioManager* manager = AudioManager::instance()) {
    if (musicSlider) musicSlider->SetValueWithoutNotify(manager->musicValue);
    if (sfxSlider) sfxSlider->SetValueWithoutNotify(manager->sfxValue);
  }
  // Setting the sliders without notice runs no change handler, so the icons have to be drawn here.
  RefreshMusicIcon();
  RefreshSFXIcon();
}


void AudioController::ToggleMusic() {
  if (!musicSlider) return;
  // With a minimum of -80, a slider at -12 drops to -80, and one already at -80 goes to the
  // manager's default. Without a manager, a slider that is off stays off.
  if (musicSlider->value() > musicSlider->minValue) musicSlider->SetValue(musicSlider->minValue);
  else if (AudioManager* manager = AudioManager::instance()) musicSlider->SetValue(manager->musicDefaultValue);
  OnMusicChanged(musicSlider->value());
}

void AudioController::ToggleSFX() {
  if (!sfxSlider) return;
  if (sfxSlider->value() > sfxSlider->minValue) sfxSlider->SetValue(sfxSlider->minValue);
  else if (AudioManager* manager = AudioManager::instance()) sfxSlider->SetValue(manager->sfxDefaultValue);
  OnSFXChanged(sfxSlider->value());
}

void AudioController::OnMusicChanged(float value) {
  if (AudioManager* manager = AudioManager::instance()) manager->UpdateMusicVol(value);
  RefreshMusicIcon();
}

void AudioController::OnSFXChanged(float value) {
  if (AudioManager* manager = AudioManager::instance()) manager->UpdateSFXVol(value);
  RefreshSFXIcon();
}

void AudioController::RefreshMusicIcon() {
  // At or below the minimum counts as off, the same boundary ToggleMusic uses, so the icon and the
  // next toggle agree.
  if (musicImage && musicSlider) musicImage->sprite = musicSlider->value() <= musicSlider->minValue ? musicOff : musicOn;
}

void AudioController::RefreshSFXIcon() {
  if (sfxImage && sfxSlider) sfxImage->sprite = sfxSlider->value() <= sfxSlider->minValue ? sfxOff : sfxOn;
}

}  // namespace Kelvora::Audio
