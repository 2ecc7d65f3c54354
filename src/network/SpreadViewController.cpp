/*
 * Animates a promotion screen open and closes it on request. OnEnable puts the widgets in their
 * starting pose and chains three stages through completion callbacks: the cover grows, the canvas
 * group fades in, then the button pulses. A stage whose widget is absent is passed over at once.
 * DoSpread and Close both end in CloseSelf, and OnDisable stops the pulse.
 */
#include "network/SpreadViewController.h"

#include "core/KelvoManager.h"
#include "engine/tween/Shortcuts.h"
#include "network/SpreadButton.h"
#include "network/SpreadManager.h"

namespace Kelvora::Spread {

KV_DESCRIBE(SpreadViewController, "Kelvora.Spread.SpreadViewController", UI::ScreenController) {
  type.Field("interfaceCanvasGroup", &SpreadViewController::interfaceCanvasGroup);
  type.Field("spreadCover", &SpreadViewController::spreadCover);
  type.Field("spreadButton", &SpreadViewController::spreadButton);
  type.Op("DoSpread", &SpreadViewController::DoSpread);
  type.Op("Close", &SpreadViewController::Close);
}

void SpreadViewController::OnEnable() {
  engine::Transform* cover = spreadCover ? spreadCover->transform() : nullptr;
  engine::ui::CanvasGroup* group = interfaceCanvasGroup.get();
  if (cover) cover->localScale = glm::vec3(0.5f);
  if (group) {
    group->alpha = 0;
    group->interactable = false;
  }
  if (spreadButton) spreadButton->transform()->localRotation = glm::quat(1, 0, 0, 0);

  // Runs about 1.85 s after OnEnable when both earlier stages play (0.35 + 1.5), so it holds a Ref
  // to the view and tests it before touching members. The group takes input only from here on.
  auto pulse = [self = engine::Ref<SpreadViewController>(this)] {
    if (!self) return;
    if (self->interfaceCanvasGroup) self->interfaceCanvasGroup->interactable = true;
    if (!self->spreadButton) return;
    engine::Transform* button = self->spreadButton->transform();
    button->localScale = glm::vec3(0.9f);
    // Loops without end between 0.9 and 1, so the handle is kept for OnDisable to kill.
    self->tween = engine::tweens::Scale(button, 1, 0.35f).SetLoops(-1, engine::LoopType::Yoyo).SetUnscaled();
  };
  auto fadeIn = [group = interfaceCanvasGroup, pulse] {
    if (group) engine::tweens::Alpha(group.get(), 1, 1.5f).SetEase(engine::Ease::Linear).SetUnscaled().OnComplete(pulse);
    else pulse();
  };
  if (cover) engine::tweens::Scale(cover, 1, 0.35f).SetEase(engine::Ease::OutBack).SetUnscaled().OnComplete(fadeIn);
  else fadeIn();
}

void SpreadViewController::OnDisable() {
  if (tween.IsPlaying()) tween.Kill();
}

void SpreadViewController::Setup(std::shared_ptr<engine::Sprite> sprite) {
  if (spreadCover) spreadCover->sprite = std::move(sprite);
}

void SpreadViewController::DoSpread() {
  PlayTapSound();
  // With no manager the promotion is skipped, but the view still closes.
  if (auto* spread = Manager::KelvoManager::spreadManager()) spread->DoSpread();
  CloseSelf();
}

void SpreadViewController::Close() {
  PlayTapSound();
  CloseSelf();
}

void SpreadViewController::CloseSelf() {
  if (BeginClosing()) Dismiss();
}

}  // namespace Kelvora::Spread
