#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Problem.h"

namespace engine {

/// Loads every scene, template, record and asset file under `root`, resolves every reference and
/// builds one copy of each scene and template (asleep, then thrown away), as `kelvora check`
/// does. Returns each problem once, in the order met. The content root and the cache are restored.
std::vector<Problem> CheckContent(const std::filesystem::path& root);

/// How the game reads a kind of plain data file (JSON without "$type"): throws ReadError, whose
/// message starts with `source`, when the game could not use `text`.
using DataReader = std::function<void(std::string_view text, const std::string& source)>;
/// Has CheckContent read every plain data file of settings/ and text/ whose name (as a text asset
/// names it, "localization/English.json") starts with `prefix` through `reader`.
void RegisterDataReader(std::string prefix, DataReader reader);

}  // namespace engine
