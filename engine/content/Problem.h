#pragma once
#include <functional>
#include <string>

namespace engine {

/// One thing wrong with content: where it is and what is wrong, as `kelvora check` prints it.
struct Problem {
  std::string file;    // relative to the content root
  std::string object;  // object path inside the file ("Canvas/Panel/Play"), or empty
  std::string field;   // "Kelvora.UI.Button.onClick[0].target", or empty
  std::string message;

  /// "file: object: field: message", leaving out the empty parts.
  std::string ToString() const;
};

using ProblemSink = std::function<void(const Problem&)>;

}  // namespace engine
