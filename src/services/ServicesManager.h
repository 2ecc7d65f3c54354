#pragma once
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::Bridge {

/// Platform service queries; on this platform every one has a fixed answer.
class ServicesManager : public Utils::Singleton<ServicesManager> {
  KV_COMPONENT(ServicesManager)
 public:
  // Editor-set; kept for the platforms that have leaderboards.
  std::vector<std::string> iOSLeaderboardID;
  std::vector<std::string> androidLeaderboardID;

  void Initialize() {}
  void OpenURL(const std::string&) {}
  void OpenLeaderboard(int) {}
  void SubmitScore(int, int) {}
  void LogEvent(const std::string&, const std::string&, const std::string&) {}
  void SetupNetwork() {}
  bool ConfirmQuit() const { return false; }
  bool IsBlack() const { return false; }
  bool IsWeixinInstalled() const { return true; }
};

}  // namespace Kelvora::Bridge
