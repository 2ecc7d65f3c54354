/*
 * Activates one of two scene objects by the manager's language, once at start; a later language
 * switch does not reach it.
 */
#include "localization/LocalizedObject.h"

#include "core/KelvoManager.h"
#include "localization/LocalizationManager.h"

namespace Kelvora::Localization {

KV_DESCRIBE(LocalizedObject, "Kelvora.Localization.LocalizedObject", engine::Component) {
  type.Field("enObject", &LocalizedObject::enObject);
  type.Field("cnObject", &LocalizedObject::cnObject);
}

void LocalizedObject::OnStart() {
  LocalizationManager* manager = Manager::KelvoManager::localizationManager();
  // Without a manager both objects keep the active state they came with.
  if (!manager) return;
  const bool chinese = manager->isChinese();
  if (cnObject) cnObject->SetActive(chinese);
  if (enObject) enObject->SetActive(!chinese);
}

}  // namespace Kelvora::Localization
