/*
 * Shows the promoted app's icon on a bouncing button, and holds the icon and bounce helpers that
 * SpreadController shares. The icon is set on each enable and again when SpreadAppUpdated is
 * raised while enabled.
 */
#include "network/SpreadIconButton.h"

#include "core/KelvoManager.h"
#include "engine/tween/Shortcuts.h"
#include "network/SpreadManager.h"

namespace Kelvora::Spread {

KV_DESCRIBE(SpreadIconButton, "Kelvora.Spread.SpreadIconButton", SpreadButton) {
  type.Field("spreadIconRoot", &SpreadIconButton::spreadIconRoot);
  type.Field("spreadIcon", &SpreadIconButton::spreadIcon);
  type.Op("UpdateSpreadAppIcon", &SpreadIconButton::UpdateSpreadAppIcon);
}

engine::Tween StartIconBounce(engine::RectTransform* root) {
  if (!root) return {};
  // Each leg takes half a second, so up and back is one second; Yoyo runs every second loop
  // backwards, which avoids a jump at the top.
  return engine::tweens::AnchorY(root, 50, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetUnscaled();
}

void ShowSpreadAppIcon(engine::ui::Image* icon) {
  auto* spread = Manager::KelvoManager::spreadManager();
  if (!spread || !icon) return;
  const SpreadConfig* config = spread->spreadConfig();
  // Clearing the sprite keeps an earlier app's icon from staying on show.
  icon->sprite = config ? spread->LoadSprite(config->iconUrl) : nullptr;
}

void SpreadIconButton::OnEnable() {
  UpdateSpreadAppIcon();
  if (spreadIconRoot) spreadIconRoot->anchoredPosition = {0, 0};
  tween = StartIconBounce(spreadIconRoot.get());
  SpreadManager::SpreadAppUpdated.Add(this, &SpreadIconButton::OnSpreadAppUpdated);
}

void SpreadIconButton::OnDisable() {
  SpreadManager::SpreadAppUpdated.Remove(this, &SpreadIconButton::OnSpreadAppUpdated);
  if (tween.IsPlaying()) tween.Kill();
}

void SpreadIconButton::UpdateSpreadAppIcon() { ShowSpreadAppIcon(spreadIcon.get()); }

}  // namespace Kelvora::Spread
