#pragma once
#include <cstdint>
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

/// One shipped level played with several seeds, by the automatic player and by one who never
/// touches it.
struct LevelVerdict {
  int category = 0, level = 0;  // from 1, as the menu counts
  std::string categoryName;     // in the content's English texts when it has them, else its key
  std::string file;             // the level's template
  std::vector<uint64_t> seeds;
  std::vector<LevelPlay> automatic, idle;  // one per seed, in the order of `seeds`
  /// What stands in the bots' way when the level starts: the castles' counters and the blocks'.
  int castles = 0, castlePower = 0, blocks = 0, blockPower = 0;
  /// Why the level is unfair, or empty: the automatic player must win it with every seed, the
  /// idle one lose it with every seed.
  std::string problem;
};

struct LevelCheckOptions {
  float limit = 120.f;  // seconds of game time a play may last
  int seeds = 1;        // plays per player, with seeds from the common seed upwards
  /// Plays at once, each in a process of its own; 1 plays them one after another in this one.
  int jobs = 1;
};

/// Plays every level of every category of `contentRoot` in a fresh session each time, with a
/// fixed 1/60 s step and no rendering; each play stops at its end or at the limit. Empty when the
/// content has no central manager or categories (the reason goes to the log).
std::vector<LevelVerdict> CheckLevels(const std::filesystem::path& contentRoot, const CommonOptions& common,
                                      const LevelCheckOptions& options = {});

std::string Describe(const LevelPlay& play);
/// One player's plays of a level: "won in 12.3 s", with the median and the range over several
/// seeds, or which seeds ended otherwise.
std::string Describe(const std::vector<LevelPlay>& plays, const std::vector<uint64_t>& seeds);

/// The difficulty chart of `verdicts` as a standalone SVG picture: per category, the levels in
/// play order with the automatic player's win times (range and median over the seeds), the idle
/// player's time to lose, and the castle and block strengths.
std::string DifficultyChart(const std::vector<LevelVerdict>& verdicts, float limit);

}  // namespace kelvora::app
