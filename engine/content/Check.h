#pragma once
#include <filesystem>
#include <vector>

#include "engine/content/Problem.h"

namespace engine {

/// Loads every scene, template, record and asset file under `root`, resolves every reference and
/// builds one copy of each scene and template (asleep, then thrown away), as `kelvora check`
/// does. Returns each problem once, in the order met. The content root and the cache are restored.
std::vector<Problem> CheckContent(const std::filesystem::path& root);

}  // namespace engine
