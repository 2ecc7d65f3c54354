/*
 * Keeps the build list and turns a request for a scene, by name or by index, into a checked index
 * in pending_; no scene is built here.
 */
#include "engine/scene/SceneManager.h"

#include "engine/base/Log.h"

namespace engine {

void SceneManager::SetBuildList(std::vector<SceneEntry> scenes) { scenes_ = std::move(scenes); }

int SceneManager::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) {
    Log::Error("scene \"" + std::string(name) + "\" is not in the build list (content/build.json); add it there");
    return;
  }
  // A later accepted request overwrites one still pending, while a refused request returned above
  // and leaves the pending one in place.
  pending_ = index;
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Log::Error("scene index " + std::to_string(buildIndex) + " is not in the build list of " +
               std::to_string(sceneCountInBuildSettings()) + " scene(s)");
    return;
  }
  pending_ = buildIndex;
}

}  // namespace engine
