/*
 * Turns its own object on or off at start by the manager's IsOn, which for some features needs
 * content besides the switch.
 */
#include "core/GameSwitcher.h"

#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Manager {

KV_DESCRIBE(GameSwitcher, "Kelvora.Manager.GameSwitcher", engine::Component) {
  type.Field("type", &GameSwitcher::type);
}

void GameSwitcher::OnStart() {
  auto* manager = KelvoManager::instance();
  if (!manager) return;
  gameObject()->SetActive(manager->IsOn(type));
}

}  // namespace Kelvora::Manager
