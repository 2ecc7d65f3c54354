#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/Command.h"

namespace kelvora::app {

/// How one headless play of a level ended.
struct LevelPlay {
  enum class End { Won, Lost, Standing, NotStarted } end = End::NotStarted;
  float seconds = 0;  // game time until the end, or the whole limit while standing
};

/// One shipped level played twice: by the automatic player and by one who never touches it.
struct LevelVerdict {
  int category = 0, level = 0;  // from 1, as the menu counts
  std::string file;             // the level's template
  LevelPlay automatic, idle;
  /// Why the level is unfair, or empty: the automatic player must win it, the idle one lose it.
  std::string problem;
};

/// Plays every level of every category of `contentRoot` in a fresh session each time, with the
/// seed and a fixed 1/60 s step, and no rendering; each play stops at its end or at `limit`
/// seconds of game time. Empty when the content has no central manager or categories (the
/// reason goes to the log).
std::vector<LevelVerdict> CheckLevels(const std::filesystem::path& contentRoot, const CommonOptions& common,
                                      float limit = 120.f);

std::string Describe(const LevelPlay& play);

}  // namespace kelvora::app
