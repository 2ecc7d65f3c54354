/*
 * Runs two strands side by side: OnStart chains the cover's scaling to the slide of the other
 * parts, while OnUpdate counts the time and then loads scene 0. Neither waits for the other, so a
 * short maxDuration can end the screen in the middle of an animation.
 */
#include "screens/LoadingController.h"

#include <cmath>

#include "core/KelvoManager.h"
#include "engine/base/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Shortcuts.h"
#include "network/SpreadManager.h"

namespace Kelvora::Loading {

KV_DESCRIBE(LoadingController, "Kelvora.Loading.LoadingController", engine::Component) {
  type.Field("topObject", &LoadingController::topObject);
  type.Field("coverImage", &LoadingController::coverImage);
  type.Field("progressSlider", &LoadingController::progressSlider);
  type.Field("progressText", &LoadingController::progressText);
  type.Field("maxDuration", &LoadingController::maxDuration);
}

void LoadingController::OnStart() {
  // SlideIn otherwise hangs on the end of the cover's tween, so without a cover it has to be
  // called directly.
  if (!coverImage) {
    SlideIn();
    return;
  }
  if (auto* spread = Manager::KelvoManager::spreadManager()) coverImage->sprite = spread->GetAppCover();
  engine::Transform* cover = coverImage->transform();
  cover->localScale = glm::vec3(0.5f);
  engine::tweens::Scale(cover, 1.f, 0.35f)
      .SetEase(engine::Ease::OutBack)
      .SetUnscaled()
      .OnComplete([self = engine::Ref<LoadingController>(this)] {
        if (self) self->SlideIn();
      });
}

void LoadingController::SlideIn() {
  if (topObject) engine::tweens::AnchorY(topObject.get(), -250, 0.5f).SetUnscaled();
  if (progressSlider)
    if (auto* rect = progressSlider->gameObject()->rectTransform()) engine::tweens::AnchorY(rect, 0, 0.5f).SetUnscaled();
}

void LoadingController::OnUpdate() {
  // Keeps later updates from requesting the scene again.
  if (isDone_) return;
  timer_ += engine::Time::deltaTime;
  if (progressSlider) progressSlider->SetValue(timer_ / maxDuration);
  // Rounded down: 1.99 s of 5 s gives 39.8 and shows 39%. maxDuration has to be above 0, as the
  // slider and the text both divide by it.
  if (progressText) progressText->text = std::to_string(static_cast<int>(std::floor(timer_ * 100 / maxDuration))) + "%";
  if (timer_ > maxDuration) {
    isDone_ = true;
    engine::Runtime::Current()->scenes().LoadScene(0);
  }
}

}  // namespace Kelvora::Loading
