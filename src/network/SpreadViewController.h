#pragma once
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/ScreenController.h"

namespace Kelvora::Spread {

/// The full-screen promotion view: made on demand by the cross-promotion manager, it grows its
/// cover, fades its buttons in, pulses the call to action, and goes away at once when closed.
class SpreadViewController : public UI::ScreenController {
  KV_COMPONENT(SpreadViewController)
 public:
  /// The buttons and texts, faded in after the cover.
  engine::Ref<engine::ui::CanvasGroup> interfaceCanvasGroup;
  /// May be none.
  engine::Ref<engine::ui::Image> spreadCover;
  /// The call-to-action button, pulsing once the view is open.
  engine::Ref<engine::GameObject> spreadButton;

  void Setup(std::shared_ptr<engine::Sprite> sprite);
  void DoSpread();
  void Close() override;
  /// Tells the chain above that the view is gone, then destroys it.
  void CloseSelf();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween tween;
};

}  // namespace Kelvora::Spread
