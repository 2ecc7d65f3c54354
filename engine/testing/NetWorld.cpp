/*
 * Ties a scripted activity to each World and drives a World while HTTP transfers run. A static map
 * keyed by the World's address holds the activities. SetUpActivity must have added the entry
 * before Activity looks it up, or the lookup throws; TearDownActivity removes it.
 */
#include "engine/testing/NetWorld.h"

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/platform/Http.h"
#include "engine/testing/Setup.h"

namespace engine::testing {

namespace {

std::map<const World*, std::shared_ptr<ScriptedActivity>>& Activities() {
  static std::map<const World*, std::shared_ptr<ScriptedActivity>> activities;
  return activities;
}

}  // namespace

// Every World gets a fresh scripted activity, so framework tests see exactly the calls they made.
void SetUpActivity(World& world) {
  auto activity = std::make_shared<ScriptedActivity>();
  Activities()[&world] = activity;
  ActivityBridge::ClearMessages();
  ActivityBridge::SetCurrent(activity);
}

void TearDownActivity(World& world) {
  ActivityBridge::SetCurrent(nullptr);
  ActivityBridge::ClearMessages();
  // A later World may get the same address, so the entry must not outlive this one.
  Activities().erase(&world);
}

ScriptedActivity& Activity(World& world) {
  auto it = Activities().find(&world);
  if (it == Activities().end()) throw std::logic_error("this World has no scripted activity");
  return *it->second;
}

bool RunUntilTransfers(World& world, const std::function<bool()>& done, double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  Http& http = Http::Of(world.runtime());
  while (!done()) {
    // Tested only after done(), so a condition that already holds succeeds even with a timeout of
    // 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (http.pending() > 0) http.Wait(2);
    world.RunFrames(1);
  }
  return true;
}

}  // namespace engine::testing
