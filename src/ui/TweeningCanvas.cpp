/*
 * Runs a screen's open and close as two independent tweens started by the same call: a
 * fixed-length fade of the content, and an optional animation of a second group. Only the content
 * fade drives the sequence: its start calls the Bagan hook, its completion the Ended hook, which
 * fires the ended event and then the caller's callback. The animation reports to nobody, so Close
 * makes room for it by delaying its fade. The began events and sounds belong to the call itself
 * and do not wait for a tween.
 */
#include "ui/TweeningCanvas.h"

#include "audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Shortcuts.h"

namespace Kelvora::UI {

namespace {

// The content fade of both sequences; it is what decides when the screen takes input.
constexpr float kContentFade = 0.25f;

void PlayButtonSound(float low, float high) {
  if (!Audio::AudioPlayer::IsInstanceExists()) return;
  // Open passes 1 and 1 and so takes the single-value call; Close passes 0.6 and 0.8 and takes the
  // call with two bounds.
  if (low == high) Audio::AudioPlayer::instance()->PlaySFX(low);
  else Audio::AudioPlayer::instance()->PlaySFX(low, high);
}

}  // namespace

void DescribeTweeningCanvas(engine::TypeBuilder<TweeningCanvas>& type) {
  type.Field("defaultCanvas", &TweeningCanvas::defaultCanvas);
  type.Field("key", &TweeningCanvas::key);
  type.Field("contentGroup", &TweeningCanvas::contentGroup);
  type.Field("animatingGroup", &TweeningCanvas::animatingGroup);
  type.Field("openAnimationType", &TweeningCanvas::openAnimationType);
  type.Field("openStartValue", &TweeningCanvas::openStartValue);
  type.Field("openEndValue", &TweeningCanvas::openEndValue);
  type.Field("openDuration", &TweeningCanvas::openDuration);
  type.Field("openDelay", &TweeningCanvas::openDelay);
  type.Field("openEase", &TweeningCanvas::openEase);
  type.Field("openSFX", &TweeningCanvas::openSFX);
  type.Field("openBeganEvent", &TweeningCanvas::openBeganEvent);
  type.Field("openEndedEvent", &TweeningCanvas::openEndedEvent);
  type.Field("closeAnimationType", &TweeningCanvas::closeAnimationType);
  type.Field("closeStartValue", &TweeningCanvas::closeStartValue);
  type.Field("closeEndValue", &TweeningCanvas::closeEndValue);
  type.Field("closeDuration", &TweeningCanvas::closeDuration);
  type.Field("closeDelay", &TweeningCanvas::closeDelay);
  type.Field("closeEase", &TweeningCanvas::closeEase);
  type.Field("closeSFX", &TweeningCanvas::closeSFX);
  type.Field("closeBeganEvent", &TweeningCanvas::closeBeganEvent);
  type.Field("closeEndedEvent", &TweeningCanvas::closeEndedEvent);
  // OpenOp and CloseOp are private wrappers that pass no callback; this function is a friend of
  // the class so that it can name them.
  type.Op("Open", &TweeningCanvas::OpenOp);
  type.Op("Close", &TweeningCanvas::CloseOp);
}

KV_DESCRIBE(TweeningCanvas, "Kelvora.UI.TweeningCanvas", engine::Component) { DescribeTweeningCanvas(type); }

void TweeningCanvas::OnStart() {
  // Also after an Open in the frame the canvas was made: the data decides what shows first.
  if (auto* group = contentGroup.get()) group->gameObject()->SetActive(defaultCanvas);
}

// Open and Close ask this before anything else. On false they return at once, so no event, sound
// or animation runs and the callback is dropped uncalled.
bool TweeningCanvas::HasContent(const char* what) {
  if (contentGroup) return true;
  engine::Log::Error(std::string("TweeningCanvas \"") + gameObject()->name() + "\" cannot " + what +
                     ": its contentGroup is not set; point it at the canvas group of the screen's content");
  return false;
}

void TweeningCanvas::Open(std::function<void()> callback) {
  if (!HasContent("open")) return;
  engine::ui::CanvasGroup* group = contentGroup.get();
  // Alpha goes to zero before the object is switched on, so the content cannot appear at its old
  // alpha ahead of the fade.
  group->alpha = 0;
  group->gameObject()->SetActive(true);
  // The callbacks run later, when the canvas may be gone, so they hold a Ref and test it instead
  // of capturing a bare this.
  engine::Ref<TweeningCanvas> self = this;
  engine::tweens::Alpha(group, 1, kContentFade)
      .SetUnscaled()
      .OnStart([self] {
        if (self) self->OpenBagan();
      })
      .OnComplete([self, callback = std::move(callback)] {
        if (self) self->OpenEnded(callback);
      });
  openBeganEvent.Invoke();
  if (openSFX) PlayButtonSound(1.f, 1.f);
  // The open does not wait for this animation: with the default openDuration of 0.5 s and no
  // delay, input comes on at 0.25 s, when the entrance is half way.
  Animate(openAnimationType, openStartValue, openEndValue, openDuration, openDelay, openEase);
}

void TweeningCanvas::Close(std::function<void()> callback) {
  if (!HasContent("close")) return;
  // With closeDuration 0.5 and closeDelay 0.1 the fade starts at 0.6 s and the close ends at 0.85
  // s. The wait applies even when closeAnimationType is NONE, so a canvas without an exit
  // animation needs a closeDuration of 0 to fade at once.
  engine::Ref<TweeningCanvas> self = this;
  // From whatever alpha the content has when the fade starts, after the exit animation.
  engine::tweens::Alpha(contentGroup.get(), 0, kContentFade)
      .SetDelay(closeDuration + closeDelay)
      .SetUnscaled()
      .OnStart([self] {
        if (self) self->CloseBagan();
      })
      .OnComplete([self, callback = std::move(callback)] {
        if (self) self->CloseEnded(callback);
      });
  closeBeganEvent.Invoke();
  if (closeSFX) PlayButtonSound(0.6f, 0.8f);
  Animate(closeAnimationType, closeStartValue, closeEndValue, closeDuration, closeDelay, closeEase);
}

void TweeningCanvas::OpenBagan() {
  if (auto* group = contentGroup.get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void TweeningCanvas::OpenEnded(std::function<void()> callback) {
  // The group is fetched again because it may have gone during the fade; the event and the
  // callback run either way. Input is on before both, so they find a usable screen.
  if (auto* group = contentGroup.get()) {
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  openEndedEvent.Invoke();
  if (callback) callback();
}

void TweeningCanvas::CloseBagan() {
  if (auto* group = contentGroup.get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void TweeningCanvas::CloseEnded(std::function<void()> callback) {
  // This must stay ahead of the callback. SwitchCanvas may reopen this same canvas from there, and
  // switching the content off afterwards would hide it again.
  if (auto* group = contentGroup.get()) group->gameObject()->SetActive(false);
  closeEndedEvent.Invoke();
  if (callback) callback();
}

void TweeningCanvas::Animate(AnimationType type, float start, float end, float duration, float delay, engine::Ease ease) {
  // These types leave before the group is looked up, so they need no animatingGroup and log no
  // warning.
  if (type == AnimationType::NONE || type == AnimationType::PosX || type == AnimationType::PosY) return;
  engine::ui::CanvasGroup* group = animatingGroup.get();
  if (!group) {
    engine::Log::Warning("TweeningCanvas \"" + gameObject()->name() +
                         "\" has an animation but no animatingGroup; set one or use the type NONE");
    return;
  }
  engine::Tween tween;
  switch (type) {
    case AnimationType::FADE:
      // As in the other cases, the start value is written now and not after the delay, so the
      // group already rests at its start while the delay runs.
      group->alpha = start;
      tween = engine::tweens::Alpha(group, end, duration);
      break;
    case AnimationType::SCALE: {
      engine::Transform* t = group->transform();
      t->localScale = glm::vec3(start);
      tween = engine::tweens::Scale(t, end, duration);
      break;
    }
    case AnimationType::AnchorPosX:
    case AnimationType::AnchorPosY: {
      engine::RectTransform* rt = group->gameObject()->rectTransform();
      if (!rt) return;
      const bool x = type == AnimationType::AnchorPosX;
      (x ? rt->anchoredPosition.x : rt->anchoredPosition.y) = start;
      tween = x ? engine::tweens::AnchorX(rt, end, duration) : engine::tweens::AnchorY(rt, end, duration);
      break;
    }
    default: return;
  }
  // Unscaled like the content fade, so that the exit animation and the fade delay that waits for
  // it stay in step at any time scale.
  tween.SetDelay(delay).SetEase(ease).SetUnscaled();
}

}  // namespace Kelvora::UI
