#pragma once
#include <string>

#include "core/Singleton.h"
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"
#include "ui/TweeningCanvas.h"

namespace Kelvora::UI {

/// A message box with a title and a body, shown by PopMessage or GameEvent::MessagePoped. It has
/// no closing operation of its own: its template's close button closes the canvas. Kept across
/// scene loads.
class MessageCanvasController : public Utils::Singleton<MessageCanvasController> {
  KV_COMPONENT(MessageCanvasController)
 public:
  engine::Ref<TweeningCanvas> tweeningCanvas;
  engine::Ref<engine::ui::Text> titleText;
  engine::Ref<engine::ui::Text> infoText;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void PopMessage(std::string title, std::string info);
};

}  // namespace Kelvora::UI
