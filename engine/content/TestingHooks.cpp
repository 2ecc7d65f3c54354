// Every test World reads content from its own temporary folder and starts with an empty cache.
#include "engine/content/Assets.h"
#include "engine/testing/World.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kHooks = [] {
  testing::World::SetupHooks().push_back([](testing::World& world) { Assets::SetRoot(world.contentDir()); });
  testing::World::TeardownHooks().push_back([](testing::World&) { Assets::ClearCache(); });
  return true;
}();
}  // namespace
}  // namespace engine
