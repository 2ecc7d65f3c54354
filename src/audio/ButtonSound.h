#pragma once

namespace Kelvora::Audio {

/// The framework's button sound: `Click` for moving forward (pitch 1), `SoftClick` (a pitch drawn
/// from 0.6 to 0.8) for closing and backing out. Silent without the sound player.
void Click();
void SoftClick();

}  // namespace Kelvora::Audio
