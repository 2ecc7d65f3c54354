#pragma once
#include <functional>
#include <string>

#include "engine/reflect/ActionList.h"
#include "engine/reflect/Describe.h"
#include "engine/tween/Ease.h"
#include "engine/ui/CanvasGroup.h"

namespace Kelvora::UI {

/// Shows and hides a screen: the content group's object is switched on and off, and its fade
/// decides when the screen takes input; the animating group plays an entrance or exit animation
/// beside it. All of it runs on unscaled time.
///
/// Open: the content fades in over 0.25 s (no input meanwhile), and the open ends with the fade.
/// Close: the content keeps taking input for closeDuration + closeDelay while the exit animation
/// plays, then fades out over 0.25 s without input and is switched off; the close ends there.
class TweeningCanvas : public engine::Component {
  KV_COMPONENT(TweeningCanvas)
 public:
  enum class AnimationType : int32_t {
    NONE = 0,
    FADE = 1,        // the animating group's alpha
    SCALE = 2,       // its local scale, uniformly
    PosX = 3,        // no animation
    PosY = 4,        // no animation
    AnchorPosX = 5,  // its rect's anchored x
    AnchorPosY = 6,  // its rect's anchored y
  };

  /// The content is shown when the canvas first becomes active; a controller takes it as its
  /// current canvas.
  bool defaultCanvas = false;
  /// Name under which a TweeningCanvasController finds it.
  std::string key;
  engine::Ref<engine::ui::CanvasGroup> contentGroup;
  engine::Ref<engine::ui::CanvasGroup> animatingGroup;

  AnimationType openAnimationType = AnimationType::NONE;
  float openStartValue = 0;
  float openEndValue = 1;
  float openDuration = 0.5f;
  float openDelay = 0;
  engine::Ease openEase = engine::Ease::Linear;
  bool openSFX = false;
  engine::ActionList openBeganEvent;
  engine::ActionList openEndedEvent;

  AnimationType closeAnimationType = AnimationType::NONE;
  float closeStartValue = 1;
  float closeEndValue = 0;
  float closeDuration = 0.5f;
  float closeDelay = 0;
  engine::Ease closeEase = engine::Ease::Linear;
  bool closeSFX = false;
  engine::ActionList closeBeganEvent;
  engine::ActionList closeEndedEvent;

  /// Shows the canvas; `callback` (may be empty) runs once the open has ended.
  void Open(std::function<void()> callback = nullptr);
  /// Hides the canvas; `callback` (may be empty) runs once the close has ended.
  void Close(std::function<void()> callback = nullptr);

  void OnStart() override;

 protected:
  /// The content fade-in has started: no input until it ends.
  virtual void OpenBagan();
  virtual void OpenEnded(std::function<void()> callback);
  /// The content fade-out has started (after the exit animation): no more input.
  virtual void CloseBagan();
  virtual void CloseEnded(std::function<void()> callback);

 private:
  void Animate(AnimationType type, float start, float end, float duration, float delay, engine::Ease ease);
  bool HasContent(const char* what);
  void OpenOp() { Open(); }
  void CloseOp() { Close(); }
  friend void DescribeTweeningCanvas(engine::TypeBuilder<TweeningCanvas>& type);
};

}  // namespace Kelvora::UI

namespace engine {
template <>
struct EnumNames<Kelvora::UI::TweeningCanvas::AnimationType> {
  static constexpr const char* const list[] = {"NONE", "FADE", "SCALE", "PosX", "PosY", "AnchorPosX", "AnchorPosY", nullptr};
  static constexpr const char* const* names = list;
};
}  // namespace engine
