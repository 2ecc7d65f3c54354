#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// Where the game keeps its files: the persistent data folder (saves, preferences, downloads) and
/// the packaged streaming-assets folder. Both can be set (command line, tests); otherwise the
/// data folder follows the XDG rules and the streaming folder sits in the content root.
class Paths {
 public:
  /// The persistent data folder; created on first use.
  static std::filesystem::path persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  /// `$XDG_DATA_HOME/kelvora/<game id>`, else `~/.local/share/kelvora/<game id>`.
  static std::filesystem::path DefaultPersistentDataPath();

  /// The packaged streaming-assets folder: <content root>/streaming unless set.
  static std::filesystem::path streamingAssetsPath();
  static void SetStreamingAssetsPath(std::filesystem::path path);
  static void SetContentRoot(std::filesystem::path root);
  static std::filesystem::path contentRoot();

  /// Names the game's folder under the data root ("kelvora" by default).
  static void SetGameId(std::string id);
  static const std::string& gameId();

  /// Back to the defaults (no folder set, default game id).
  static void Reset();
};

}  // namespace engine
