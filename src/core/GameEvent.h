#pragma once
#include <string>

#include "engine/base/Event.h"

namespace Kelvora::Manager {

/// The static event bus: game flow, screens and managers talk here without holding each other.
/// Listeners subscribe while enabled; raising with no listener does nothing.
struct GameEvent {
  static inline engine::Event<> GameStarted;
  static inline engine::Event<int> CategorySelected;        // category index
  static inline engine::Event<int> LevelSelected;           // level index within the category
  static inline engine::Event<> LevelBegin;
  static inline engine::Event<> LevelComplete;
  static inline engine::Event<std::string> LevelFail;       // reason
  static inline engine::Event<> LevelPaused;
  static inline engine::Event<> LevelResumed;
  static inline engine::Event<int, int> CurrencyUpdated;    // new balance, currency index
  static inline engine::Event<int> DailyRewardClaimed;      // index of the claimed day
  static inline engine::Event<int, int> CurrencyCollected;  // count, currency index
  static inline engine::Event<> RestartLevel;
  static inline engine::Event<> ForwardLevel;
  static inline engine::Event<std::string, std::string> MessagePoped;  // title, body
  static inline engine::Event<std::string> ToastPoped;                 // text to show

  /// Drops every subscription (between tests; a game never needs it).
  static void ClearAll();
};

}  // namespace Kelvora::Manager
