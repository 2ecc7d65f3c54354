#pragma once
#include "engine/platform/Activity.h"
#include "engine/testing/World.h"

namespace engine::testing {

/// The scripted activity that every World installs as current while it lives.
ScriptedActivity& Activity(World& world);

/// Runs frames until `done` holds, letting HTTP transfers make progress in real time between
/// them; gives up after `timeoutSeconds` of wall-clock time. Returns whether `done` held.
bool RunUntilTransfers(World& world, const std::function<bool()>& done, double timeoutSeconds = 10);

}  // namespace engine::testing
