#pragma once
// content/build.json: the scenes of the game in build order (index = build index):
//
//   {"launch": "Loading",
//    "scenes": [{"name": "Start", "file": "scenes/Start.json"},
//               {"name": "Loading", "file": "scenes/Loading.json"}]}
#include <string>
#include <vector>

#include "engine/content/Problem.h"

namespace engine {

class SceneManager;

struct BuildListEntry {
  std::string name;
  std::string file;  // relative to the content root
};

/// Reads build.json from the content root. Problems are reported; entries with problems are left out.
std::vector<BuildListEntry> ReadBuildList(std::vector<Problem>* problems = nullptr);

/// The scene a plain launch opens: build.json's optional "launch" (a scene name), else empty
/// (the first of the list).
std::string ReadLaunchScene();

/// Gives `scenes` the build list of build.json: loading a scene instantiates the root objects of
/// its file (parsed on first load, then cached). Returns false when build.json has no usable scene.
bool InstallBuildList(SceneManager& scenes);

}  // namespace engine
