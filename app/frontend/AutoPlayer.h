#pragma once
// An automatic player for headless runs and demos. In a level it holds the pointer down (so the
// cannon fires) and sweeps it from side to side across the rail; once the level has ended, and
// on menus and dialogs, it taps the button that moves the game on (next level, continue, play,
// retry, claim, close), never one that shows a video or leaves for the menu. Everything it does
// goes through engine::ui::PointerRoute, as a player's mouse would. On a main scene that offers no
// button at all it starts the game as the menu's play button does (GameEvent.GameStarted).
#include <string>

#include <glm/glm.hpp>

namespace engine::ui {
class Button;
}

namespace kelvora::app::frontend {

class AutoPlayer {
 public:
  /// Decides the pointer for the next frame, `dt` seconds after the last one.
  void BeforeFrame(float dt);
  /// Only the level part: holds, sweeps and lets go; true while it does (and on the frame it lets
  /// go), false when no level is in play.
  bool Steer(float dt);
  /// Told of each framework event (LevelComplete and LevelFail end the level in play).
  void OnEvent(const std::string& event);

  int levelsCompleted() const { return completed_; }
  int levelsFailed() const { return failed_; }
  int levelsEnded() const { return completed_ + failed_; }
  int taps() const { return taps_; }

  /// How much a button moves the game on (0: never tap it); public for tests.
  static int Score(const engine::ui::Button& button);
  /// The best button to tap now, or null.
  static engine::ui::Button* Choose();

  /// Seconds between taps on menus and end screens (lets opening animations finish).
  float tapInterval = 1.0f;
  /// Seconds for one sweep of the cannon from one side to the other and back.
  float sweepPeriod = 3.0f;

 private:
  bool InLevel() const;
  bool holding_ = false;
  bool ended_ = false;  // the current level has ended
  bool counted_ = false;  // the current level's result has been counted
  const void* cannon_ = nullptr;  // the cannon of the level in play
  glm::vec2 hold_{0.f};
  glm::vec2 pointer_{0.f};
  float sweep_ = 0;
  float wait_ = 0;
  int completed_ = 0;
  int failed_ = 0;
  int taps_ = 0;
  int idle_ = 0;  // tap rounds with nothing to tap
};

}  // namespace kelvora::app::frontend
