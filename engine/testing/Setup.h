#pragma once
// The fixture's own set-up steps, which World runs in order.
#include "engine/testing/World.h"

namespace engine::testing {

void SetUpPlatform(World& world);
void TearDownPlatform(World& world);
void SetUpActivity(World& world);
void TearDownActivity(World& world);

}  // namespace engine::testing
