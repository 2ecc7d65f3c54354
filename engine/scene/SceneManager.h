#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// One scene of the build list: a name and what fills it when it is loaded.
struct SceneEntry {
  std::string name;
  std::function<void()> build;  // creates the scene's root objects
};

/// The build list and the active scene. Loading takes effect at the end of the frame.
class SceneManager {
 public:
  void SetBuildList(std::vector<SceneEntry> scenes);
  const std::vector<SceneEntry>& buildList() const { return scenes_; }
  int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
  int IndexOf(std::string_view name) const;

  /// Asks for the scene to replace the current one at the end of this frame. A name or index not
  /// in the build list is logged and changes nothing.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);

  const std::string& activeSceneName() const { return activeName_; }
  int activeSceneIndex() const { return activeIndex_; }
  /// Number of the scene now loaded; objects created now belong to it.
  int activeSceneId() const { return sceneId_; }
  bool hasPendingLoad() const { return pending_ >= 0; }

  /// Raised after a scene has been built (name, build index).
  std::function<void(const std::string&, int)> onSceneLoaded;

 private:
  friend class Runtime;
  std::vector<SceneEntry> scenes_;
  std::string activeName_;
  int activeIndex_ = -1;
  int sceneId_ = 0;
  int pending_ = -1;
};

}  // namespace engine
