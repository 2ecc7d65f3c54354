#pragma once
#include <memory>

#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace Kelvora::Audio {

/// The volume controls of the settings screen: a slider per level with an icon showing whether it
/// is on, and a toggle per slider. The sliders' changes reach OnMusicChanged / OnSFXChanged while
/// the controller is enabled (bind nothing else to them).
class AudioController : public engine::Component {
  KV_COMPONENT(AudioController)
 public:
  engine::Ref<engine::ui::Slider> musicSlider;
  engine::Ref<engine::ui::Slider> sfxSlider;
  engine::Ref<engine::ui::Image> musicImage;
  engine::Ref<engine::ui::Image> sfxImage;
  std::shared_ptr<engine::Sprite> musicOn;
  std::shared_ptr<engine::Sprite> musicOff;
  std::shared_ptr<engine::Sprite> sfxOn;
  std::shared_ptr<engine::Sprite> sfxOff;

  /// Off (the slider's minimum) when above it, else back on at the audio manager's default.
  void ToggleMusic();
  void ToggleSFX();
  /// Applies and stores the level through the audio manager, then shows the icon for it.
  void OnMusicChanged(float value);
  void OnSFXChanged(float value);

  void OnEnable() override;

 private:
  void RefreshMusicIcon();
  void RefreshSFXIcon();
};

}  // namespace Kelvora::Audio
