#include "app/frontend/AutoPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerRoute.h"
#include "core/GameEvent.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/DummyMain.h"

namespace kelvora::app::frontend {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Has(const std::string& hay, std::string_view needle) { return hay.find(needle) != std::string::npos; }

// The cannon moves this far per pixel of drag; its rail ends at +-1.13.
constexpr float kWorldPerPixel = 0.017453292f;
constexpr float kSweepReach = 1.08f;

}  // namespace

void AutoPlayer::OnEvent(const std::string& event) {
  if (event == "LevelComplete" || event == "LevelFail") {
    // A level counts once, however many castles fall in it.
    if (!counted_) (event == "LevelComplete" ? completed_ : failed_) += 1;
    counted_ = true;
    // The first castle to fall already completes the level; the others are still worth taking,
    // so play goes on until the cannon stops.
    if (event == "LevelFail") ended_ = true;
  }
}

bool AutoPlayer::InLevel() const {
  CannonController* cannon = CannonController::instance.get();
  return cannon && cannon->isActiveAndEnabled() && !cannon->over;
}

int AutoPlayer::Score(const engine::ui::Button& button) {
  std::string words = Lower(button.gameObject()->name());
  if (engine::Transform* parent = button.transform()->parent()) words += " " + Lower(parent->gameObject()->name());
  for (const auto& entry : button.onClick.entries()) words += " " + Lower(entry.operation);
  for (std::string_view never : {"video", "claimawardex", "double", "pause", "quit", "home", "menu", "shop", "rate",
                                 "review", "setting", "sound", "music", "privacy", "back", "skip", "spin", "buy"})
    if (Has(words, never)) return 0;
  struct Rule {
    std::string_view word;
    int score;
  };
  static const Rule rules[] = {{"forwardlevel", 90}, {"claimawardnormal", 90}, {"next", 80},   {"continue", 80},
                               {"forward", 75},      {"restartlevel", 70},     {"restart", 65}, {"retry", 65},
                               {"play", 60},         {"start", 60},            {"level", 50},   {"category", 45},
                               {"claim", 40},        {"collect", 40},          {"ok", 30},      {"confirm", 30},
                               {"yes", 30},          {"close", 20},            {"no", 10},      {"later", 10}};
  int best = 0;
  for (const Rule& r : rules)
    if (Has(words, r.word)) best = std::max(best, r.score);
  return best;
}

engine::ui::Button* AutoPlayer::Choose() {
  const engine::Rect screen{0, 0, static_cast<float>(engine::Device::screenWidth()),
                            static_cast<float>(engine::Device::screenHeight())};
  engine::ui::Button* best = nullptr;
  int bestScore = 0;
  for (engine::ui::Button* b : engine::GameObject::FindObjectsOfType<engine::ui::Button>()) {
    if (!b->IsInteractable()) continue;
    const int score = Score(*b);
    if (score <= bestScore) continue;
    auto e = engine::ui::Locate(b->gameObject()->rectTransform());
    if (!e || !screen.Contains(e->center())) continue;
    // Only what a player can see and reach: nothing covers it.
    if (engine::ui::HandlerAt(e->center()) != b) continue;
    best = b;
    bestScore = score;
  }
  return best;
}

void AutoPlayer::BeforeFrame(float dt) {
  if (Steer(dt)) return;
  wait_ += dt;
  if (wait_ < tapInterval) return;
  wait_ = 0;
  if (engine::ui::Button* b = Choose()) {
    auto e = engine::ui::Locate(b->gameObject()->rectTransform());
    engine::ui::PointerRoute::Down(e->center());
    engine::ui::PointerRoute::Up(e->center());
    ++taps_;
    idle_ = 0;
    return;
  }
  // A main scene whose menu offers nothing to press: start the game as its play button would.
  if (++idle_ >= 2 && engine::GameObject::FindObjectOfType<Kelvora::DummyMain>()) {
    idle_ = 0;
    Kelvora::Manager::GameEvent::GameStarted.Invoke();
  }
}

bool AutoPlayer::Steer(float dt) {
  CannonController* cannon = CannonController::instance.get();
  if (cannon != cannon_) {
    cannon_ = cannon;
    if (cannon) ended_ = counted_ = false;  // a new level is in play
  }
  const bool playing = InLevel() && !ended_;
  if (playing) {
    wait_ = 0;
    if (!holding_) {
      const glm::vec2 size(static_cast<float>(engine::Device::screenWidth()), static_cast<float>(engine::Device::screenHeight()));
      // Low on the screen, clear of any button.
      hold_ = {size.x * 0.5f, size.y * 0.2f};
      for (float y : {0.2f, 0.3f, 0.4f, 0.12f})
        if (!engine::ui::HandlerAt({size.x * 0.5f, size.y * y})) {
          hold_.y = size.y * y;
          break;
        }
      engine::ui::PointerRoute::Down(hold_);
      pointer_ = hold_;
      holding_ = true;
      sweep_ = 0;
      return true;
    }
    // Steer the cannon along a sweep of the rail: it moves by the drag, so drag towards the target.
    sweep_ += dt;
    const float target = kSweepReach * std::sin(2.f * static_cast<float>(M_PI) * sweep_ / sweepPeriod);
    const float now = cannon ? cannon->direction.x : 0.f;
    pointer_.x += std::clamp((target - now) / kWorldPerPixel, -10.f, 10.f);
    engine::ui::PointerRoute::Move(pointer_);
    return true;
  }
  if (holding_) {
    engine::ui::PointerRoute::Up(pointer_);
    holding_ = false;
    wait_ = 0;
    return true;
  }
  return false;
}

}  // namespace kelvora::app::frontend
