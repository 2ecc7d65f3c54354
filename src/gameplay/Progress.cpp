/*
 * Records a result of 1 for the current level; without a manager it does nothing.
 */
#include "gameplay/Progress.h"

#include "core/KelvoManager.h"

void CompleteCurrentLevel() {
  if (auto* manager = Kelvora::Manager::KelvoManager::instance()) manager->CompleteLevel(1);
}
