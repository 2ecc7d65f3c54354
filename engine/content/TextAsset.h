#pragma once
#include <string>

namespace engine {

/// A text file of the content (content/text/ or content/settings/), read whole.
struct TextAsset {
  std::string name;
  std::string text;
};

}  // namespace engine
