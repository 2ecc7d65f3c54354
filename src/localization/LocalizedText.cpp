/*
 * Fills a label by two paths: a coroutine begun at start waits for the first table, and the
 * LanguageChanged event refills the label later. Both end in GetLocalizedValue.
 */
#include "localization/LocalizedText.h"

#include "core/KelvoManager.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::Localization {

using Manager::KelvoManager;

KV_DESCRIBE(LocalizedText, "Kelvora.Localization.LocalizedText", engine::Component) {
  type.Field("key", &LocalizedText::key);
}

void LocalizedText::OnStart() { StartCoroutine(Localize()); }

void LocalizedText::OnEnable() { Subscribe(LocalizationManager::LanguageChanged, &LocalizedText::Relocalize); }

void LocalizedText::Relocalize() {
  auto* manager = KelvoManager::localizationManager();
  auto* label = GetComponent<engine::ui::Text>();
  // An empty key leaves the label's own text alone.
  if (manager && label && !key.empty()) label->text = manager->GetLocalizedValue(key);
}

engine::Coroutine LocalizedText::Localize() {
  // The manager is fetched anew on each pass, since it may vanish during a wait; the loop also
  // ends then, and the check below stops the fill.
  while (KelvoManager::localizationManager() && !KelvoManager::localizationManager()->isReady())
    co_await engine::WaitForEndOfFrame{};
  LocalizationManager* manager = KelvoManager::localizationManager();
  if (!manager) co_return;
  auto* label = GetComponent<engine::ui::Text>();
  if (!label || key.empty()) co_return;
  label->text = manager->GetLocalizedValue(key);
}

}  // namespace Kelvora::Localization
