#pragma once
#include <string>

#include "core/Singleton.h"
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"
#include "ui/TweeningCanvas.h"

namespace Kelvora::UI {

/// A short notice raised through GameEvent::ToastPoped (text already localized): shown for two
/// seconds of game time after its fade-in, then closed. One at a time; a notice raised while one
/// shows is dropped, not queued. Kept across scene loads.
class ToastCanvasController : public Utils::Singleton<ToastCanvasController> {
  KV_COMPONENT(ToastCanvasController)
 public:
  engine::Ref<TweeningCanvas> tweeningCanvas;
  engine::Ref<engine::ui::Text> toastText;
  /// From a notice's acceptance until its close has ended.
  bool isToasting = false;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnToastPoped(std::string text);

 private:
  void HideToast();
};

}  // namespace Kelvora::UI
