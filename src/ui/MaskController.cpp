/*
 * Puts a message on the overlay's label for the player's language, translating the key when it
 * can.
 */
#include "ui/MaskController.h"

#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::UI {

KV_DESCRIBE(MaskController, "Kelvora.UI.MaskController", Localization::LocalizedObject) {}

void MaskController::ShowMask(const std::optional<std::string>& localizedKey) {
  if (!localizedKey) return;
  auto* loc = Manager::KelvoManager::localizationManager();
  // Without a localization manager the English child is used, and the key itself becomes the text.
  engine::GameObject* holder = loc && loc->isChinese() ? cnObject.get() : enObject.get();
  engine::ui::Text* label = holder ? holder->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  if (!label) return;
  label->text = loc ? loc->GetLocalizedValue(*localizedKey) : *localizedKey;
}

}  // namespace Kelvora::UI
