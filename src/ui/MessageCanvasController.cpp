/*
 * Shows notices with a title and a body: the singleton instance listens for MessagePoped, fills
 * both texts and opens its canvas.
 */
#include "ui/MessageCanvasController.h"

#include "core/GameEvent.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "localization/LocalizationManager.h"
#include "ui/ScreenController.h"

namespace Kelvora::UI {

KV_DESCRIBE(MessageCanvasController, "Kelvora.UI.MessageCanvasController", engine::Component) {
  type.Field("tweeningCanvas", &MessageCanvasController::tweeningCanvas);
  type.Field("titleText", &MessageCanvasController::titleText);
  type.Field("infoText", &MessageCanvasController::infoText);
}

void MessageCanvasController::OnCreate() {
  Singleton::OnCreate();
  // This class is no ScreenController, so it has to ask for the raised close button itself.
  ScreenController::RaiseCloseButton(transform());
  // Notices can come before the first frame: the canvas is needed from the start.
  if (!tweeningCanvas) tweeningCanvas = GetComponentInChildren<TweeningCanvas>(true);
  // Only the singleton instance is kept; a duplicate must not persist beside it.
  if (instance() == this) engine::KeepAcrossSceneLoads(gameObject());
}

void MessageCanvasController::OnEnable() {
  // A duplicate must not listen, or one message would reach two boxes.
  if (instance() == this) Subscribe(Manager::GameEvent::MessagePoped, &MessageCanvasController::PopMessage);
}

void MessageCanvasController::OnStart() {
  auto* loc = Manager::KelvoManager::localizationManager();
  if (!loc) return;
  for (engine::ui::Text* label : {titleText.get(), infoText.get()})
    if (label) label->font = loc->font();
}

void MessageCanvasController::PopMessage(std::string title, std::string info) {
  // The texts go in before Open, so the canvas does not start to appear with the previous message.
  if (titleText) titleText->text = std::move(title);
  if (infoText) infoText->text = std::move(info);
  if (tweeningCanvas) tweeningCanvas->Open();
}

}  // namespace Kelvora::UI
