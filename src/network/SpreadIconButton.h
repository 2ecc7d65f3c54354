#pragma once
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "network/SpreadButton.h"

namespace Kelvora::Spread {

/// A promotion button showing the promoted app's icon, bouncing.
class SpreadIconButton : public SpreadButton {
  KV_COMPONENT(SpreadIconButton)
 public:
  engine::Ref<engine::RectTransform> spreadIconRoot;
  engine::Ref<engine::ui::Image> spreadIcon;

  void UpdateSpreadAppIcon();
  void OnSpreadAppUpdated() { UpdateSpreadAppIcon(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween tween;
};

/// The icon bounce of the promotion widgets: up 50 and back, endlessly, on real time.
engine::Tween StartIconBounce(engine::RectTransform* root);
/// The icon of the promoted app into `icon` (no picture without an app); nothing without the manager.
void ShowSpreadAppIcon(engine::ui::Image* icon);

}  // namespace Kelvora::Spread
