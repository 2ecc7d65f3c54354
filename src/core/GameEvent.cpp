/*
 * Empties each event of the bus by name; an event added to GameEvent needs its own line here, or
 * its listeners survive the clearing.
 */
#include "core/GameEvent.h"

namespace Kelvora::Manager {

void GameEvent::ClearAll() {
  GameStarted.Clear();
  CategorySelected.Clear();
  LevelSelected.Clear();
  LevelBegin.Clear();
  LevelComplete.Clear();
  LevelFail.Clear();
  LevelPaused.Clear();
  LevelResumed.Clear();
  CurrencyUpdated.Clear();
  DailyRewardClaimed.Clear();
  CurrencyCollected.Clear();
  RestartLevel.Clear();
  ForwardLevel.Clear();
  MessagePoped.Clear();
  ToastPoped.Clear();
}

}  // namespace Kelvora::Manager
