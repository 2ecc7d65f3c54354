/*
 * Shows the current language on a button and switches it on a press. Toggle changes only the
 * manager, whose LanguageChanged event then brings Show back to refresh the label.
 */
#include "localization/LanguageButton.h"

#include "audio/ButtonSound.h"
#include "core/KelvoManager.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::Localization {

KV_DESCRIBE(LanguageButton, "Kelvora.Localization.LanguageButton", engine::Component) {
  type.Field("label", &LanguageButton::label);
  type.Op("Toggle", &LanguageButton::Toggle);
}

void LanguageButton::OnEnable() { Subscribe(LocalizationManager::LanguageChanged, &LanguageButton::Show); }

void LanguageButton::Show() {
  auto* manager = Manager::KelvoManager::localizationManager();
  // Without a label or a manager the button keeps its present text.
  if (!label || !manager) return;
  label->text = manager->isChinese() ? "中文" : "English";
  // The font changes along with the text, since each language has its own.
  label->font = manager->font();
}

void LanguageButton::Toggle() {
  auto* manager = Manager::KelvoManager::localizationManager();
  if (!manager) return;
  Audio::Click();
  manager->SetLanguage(manager->isChinese() ? LocalizationManager::Language::ENGLISH : LocalizationManager::Language::CHINESE);
}

}  // namespace Kelvora::Localization
