/*
 * Sends both button sounds to the sound player, which is looked up on each call.
 */
#include "audio/ButtonSound.h"

#include "audio/AudioPlayer.h"

namespace Kelvora::Audio {

void Click() {
  if (auto* player = AudioPlayer::instance()) player->PlaySFX(1.f);
}

void SoftClick() {
  if (auto* player = AudioPlayer::instance()) player->PlaySFX(0.6f, 0.8f);
}

}  // namespace Kelvora::Audio
