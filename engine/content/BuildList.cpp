/*
 * Turns build.json into the scene list a SceneManager runs from. ReadBuildList parses the file and
 * keeps the usable entries, and InstallBuildList wraps each of them in a closure that loads its
 * scene file when called. ReadLaunchScene reads the same file separately for one optional name, so
 * neither depends on the other having run.
 */
#include "engine/content/BuildList.h"

#include <set>

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentContext.h"
#include "engine/content/Template.h"
#include "engine/scene/SceneManager.h"

namespace engine {

std::vector<BuildListEntry> ReadBuildList(std::vector<Problem>* problems) {
  ContentContext ctx("build.json", problems);
  std::string error;
  auto json = Template::ReadJson("build.json", error);
  if (!json) {
    ctx.Add(error);
    return {};
  }
  auto scenes = json->is_object() ? json->find("scenes") : json->end();
  if (!json->is_object() || scenes == json->end() || !scenes->is_array()) {
    ctx.Add("build.json is {\"scenes\": [{\"name\": \"Main\", \"file\": \"scenes/Main.json\"}, ...]}");
    return {};
  }
  std::vector<BuildListEntry> out;
  std::set<std::string> names;
  for (size_t i = 0; i < scenes->size(); ++i) {
    ReadContext::Step step(ctx, "scenes[" + std::to_string(i) + "]");
    const Json& e = (*scenes)[i];
    auto name = e.is_object() ? e.find("name") : e.end();
    auto file = e.is_object() ? e.find("file") : e.end();
    if (!e.is_object() || name == e.end() || !name->is_string() || file == e.end() || !file->is_string()) {
      ctx.Add("a scene is {\"name\": \"Main\", \"file\": \"scenes/Main.json\"}");
      continue;
    }
    // The first entry keeps the name and later ones are dropped, which closes up the indexes:
    // Main, Main, Shop gives Shop build index 1, not 2.
    if (!names.insert(name->get<std::string>()).second) {
      ctx.Add("the scene name " + name->dump() + " is listed twice");
      continue;
    }
    out.push_back({name->get<std::string>(), file->get<std::string>()});
  }
  return out;
}

std::string ReadLaunchScene() {
  std::string error;
  auto json = Template::ReadJson("build.json", error);
  // An unreadable file gives the same empty result as a missing "launch"; nothing is reported
  // here.
  if (!json || !json->is_object()) return {};
  auto launch = json->find("launch");
  return launch != json->end() && launch->is_string() ? launch->get<std::string>() : std::string();
}

bool InstallBuildList(SceneManager& scenes) {
  std::vector<SceneEntry> entries;
  for (auto& e : ReadBuildList()) {
    // The closure owns a copy of the path, since the list being looped over is gone before a scene
    // is loaded.
    entries.push_back({e.name, [file = e.file] {
                         if (auto scene = Assets::LoadScene(file)) scene->InstantiateRoots();
                       }});
  }
  if (entries.empty()) {
    Log::Error("no scene could be read from " + (Assets::root() / "build.json").string());
    return false;
  }
  scenes.SetBuildList(std::move(entries));
  return true;
}

}  // namespace engine
