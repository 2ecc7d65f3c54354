#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// A font by name, as content/fonts.json maps it to a font file; the front end loads the file.
struct Font {
  std::string name;
  std::filesystem::path file;  // absolute, or as given when it was absolute
};

}  // namespace engine
