#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Kelvora::Spread {

/// A panel with the promoted app's bouncing icon and a cover that opens over it in place.
class SpreadController : public engine::Component {
  KV_COMPONENT(SpreadController)
 public:
  engine::Ref<engine::RectTransform> spreadIconRoot;
  engine::Ref<engine::ui::Image> spreadIcon;
  /// The in-place cover panel; may be none.
  engine::Ref<engine::GameObject> coverRoot;
  engine::Ref<engine::ui::Image> spreadCover;

  void UpdateSpreadAppIcon();
  void OnSpreadAppUpdated() { UpdateSpreadAppIcon(); }
  /// Tap on the icon: opens the cover.
  void DoView();
  void ViewSpread();
  /// Tap on the cover: follows the promotion and closes the cover.
  void DoSpread();

  void OnStart() override { UpdateSpreadAppIcon(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowCover(bool shown);
  engine::Tween tween;
};

}  // namespace Kelvora::Spread
