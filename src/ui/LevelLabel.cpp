/*
 * Writes the current level's name into a text label, both for the component here and for callers
 * with a label of their own.
 */
#include "ui/LevelLabel.h"

#include "core/Constants.h"
#include "core/KelvoManager.h"
#include "engine/base/Format.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::UI {

using Manager::Constants;
using Manager::KelvoManager;

KV_DESCRIBE(LevelLabel, "Kelvora.UI.LevelLabel", engine::Component) {}

void FillLevelLabel(engine::ui::Text& label) {
  KelvoManager* manager = KelvoManager::instance();
  if (!manager) return;
  auto* localization = KelvoManager::localizationManager();
  if (!localization) return;
  // Set before formatting, so the label gets the language's font even when the text fails to
  // format.
  label.font = localization->font();
  try {
    // Both indices count from zero: category 1, level 2 gives the numbers 2 and 3. The text is
    // assigned only after Format returns, so a FormatError leaves the old text.
    if (manager->IsOn(Manager::SwitcherType::CATEGORY))
      label.text = engine::Format(localization->GetLocalizedValue(Constants::LOCALIZATION_KEY_LEVEL_LABEL),
                                  manager->category() + 1, manager->level() + 1);
    else
      label.text = engine::Format(localization->GetLocalizedValue(Constants::LOCALIZATION_KEY_LEVEL_LABEL_WITHOUT_CATEGORY),
                                  manager->level() + 1);
  } catch (const engine::FormatError&) {
    // A table whose text lacks the placeholders shows it as it stands.
  }
}

void LevelLabel::OnStart() {
  if (auto* text = GetComponent<engine::ui::Text>()) FillLevelLabel(*text);
}

}  // namespace Kelvora::UI
