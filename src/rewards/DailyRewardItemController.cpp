/*
 * Fills one day slot of the daily reward screen and, for today's slot, keeps its glow turning.
 * Setup does both from the values the screen passes in, and OnDisable ends the endless turn.
 */
#include "rewards/DailyRewardItemController.h"

#include <cmath>
#include <string>

#include "core/KelvoManager.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kelvora::UI {

KV_DESCRIBE(DailyRewardItemController, "Kelvora.UI.DailyRewardItemController", engine::Component) {
  type.Field("itemIcon", &DailyRewardItemController::itemIcon);
  type.Field("itemCount", &DailyRewardItemController::itemCount);
  type.Field("radient", &DailyRewardItemController::radient);
  type.Field("claimMark", &DailyRewardItemController::claimMark);
}

void DailyRewardItemController::Setup(std::shared_ptr<engine::Sprite> sprite, int count, bool glow, bool mark) {
  if (Manager::KelvoManager::IsInstanceExists()) {
    if (auto* icon = itemIcon.get()) icon->sprite = std::move(sprite);
    if (auto* text = itemCount.get()) text->text = std::to_string(count);
  }
  if (auto* g = radient.get()) g->SetActive(glow);
  if (auto* m = claimMark.get()) m->SetActive(mark);
  if (!glow || !radient) return;
  engine::Transform* t = radient->transform();
  // The angle is brought into 0 to 360 before the step is added: -30 becomes 330, so the first
  // turn ends at 340.
  float angle = std::fmod(t->localEulerAngles().z, 360.f);
  if (angle < 0) angle += 360.f;
  // The turn never finishes by itself, so the old one is stopped before its handle is replaced;
  // otherwise two would drive the same transform.
  tween.Kill();
  tween = engine::tweens::RotateZ(t, angle + 10, 1, engine::RotateMode::Beyond360)
              .SetEase(engine::Ease::Linear)
              .SetLoops(-1, engine::LoopType::Incremental)
              .SetUnscaled();
}

void DailyRewardItemController::OnDisable() { tween.Kill(); }

}  // namespace Kelvora::UI
