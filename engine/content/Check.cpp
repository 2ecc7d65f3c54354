/*
 * Loads a content root from end to end and gathers what goes wrong into one list without repeats.
 * CheckContent points Assets at the root and sends its problem sink into a Checker, which then
 * walks the build list, scenes, templates, settings, fonts, text and registered file kinds.
 * Problems arrive both from the Checker's own tests and through the sink while loaders work.
 * Scenes and templates that load are kept and instantiated at the end. The root and the sink are
 * shared by the whole process, so both are put back before returning.
 */
#include "engine/content/Check.h"

#include <algorithm>
#include <set>

#include "engine/content/Assets.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentContext.h"
#include "engine/content/Template.h"
#include "engine/platform/Files.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Files under root/folder with one of the extensions, as paths relative to root/folder, sorted.
// Pipes and devices among JSON and text files are listed, for their reader to report; the
// decoders of art and sound are not asked to open them.
std::vector<std::string> Walk(const fs::path& root, const std::string& folder, const std::vector<std::string>& extensions,
                              bool anyFile = false) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path base = root / folder;
  // A missing folder yields an empty list, not a problem.
  if (!fs::is_directory(base, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (anyFile ? it->is_directory(ec) : !it->is_regular_file(ec)) continue;
    const std::string ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    out.push_back(fs::relative(it->path(), base, ec).generic_string());
  }
  // Directory iteration has no specified order; sorting keeps the order of problems the same from
  // run to run.
  std::sort(out.begin(), out.end());
  return out;
}

struct DataKind {
  std::string prefix;
  DataReader read;
};
// A function-local static is built on first use, so RegisterDataReader also works from static
// initializers in other source files.
std::vector<DataKind>& DataKinds() {
  static std::vector<DataKind> kinds;
  return kinds;
}

class Checker {
 public:
  explicit Checker(const fs::path& root) : root_(root) {}

  // Two problems are the same when their whole text is; the first keeps its place in the order.
  void Add(Problem p) {
    if (seen_.insert(p.ToString()).second) problems_.push_back(std::move(p));
  }

  // The build list goes first and marks its scenes as done, so the walk of scenes/ adds those not
  // listed. TrialCopies must come last, because it works on what the earlier steps put in copies_.
  void Run() {
    BuildList();
    for (const auto& f : Walk(root_, "scenes", {".json"}, true)) Scene("scenes/" + f);
    for (const auto& f : Walk(root_, "templates", {".json"}, true)) TemplateFile("templates/" + f);
    // Record gets the path from the root for messages and the path below settings/ for matching
    // readers: "settings/items/Hat.json" and "items/Hat.json".
    for (const auto& f : Walk(root_, "settings", {".json"}, true)) Record("settings/" + f, f);
    Fonts();
    for (const auto& f : Walk(root_, "text", {".json", ".txt"}, true)) {
      // A JSON text file is tested twice: as a text asset, then by the data readers whose prefix
      // it matches.
      Asset(typeid(TextAsset), "text", f, "text/" + f);
      if (f.ends_with(".json")) Data("text/" + f, f);
    }
    for (const auto& kind : Assets::FileKinds())
      for (const auto& f : Walk(root_, kind.folder, kind.extensions)) Asset(kind.type, kind.kind, f, kind.folder + "/" + f);
    TrialCopies();
  }

  std::vector<Problem> problems_;

 private:
  void BuildList() {
    std::error_code ec;
    if (!fs::exists(root_ / "build.json", ec)) {
      Add({"build.json", "", "", "missing: the scenes of the game are listed there"});
      return;
    }
    std::vector<Problem> listed;
    auto entries = ReadBuildList(&listed);
    for (size_t i = 0; i < entries.size(); ++i) {
      std::error_code e2;
      if (!fs::is_regular_file(root_ / entries[i].file, e2))
        Add({"build.json", "", "scenes[" + std::to_string(i) + "].file",
             "scene \"" + entries[i].name + "\": no file " + entries[i].file});
      else
        Scene(entries[i].file);
    }
  }

  bool Syntax(const std::string& file, std::optional<Json>& json) {
    std::string error;
    json = Template::ReadJson(file, error);
    if (!json) Add({file, "", "", error});
    return json.has_value();
  }

  // Paths are compared as strings, so "scenes/Main.json" from build.json and from the walk count
  // as one file. A listed scene outside scenes/ is checked too.
  void Scene(const std::string& file) {
    if (!done_.insert(file).second) return;
    std::optional<Json> json;
    if (!Syntax(file, json)) return;
    if (auto scene = Assets::LoadScene(file)) copies_.push_back(scene);
  }

  void TemplateFile(const std::string& file) {
    if (!done_.insert(file).second) return;
    std::optional<Json> json;
    if (!Syntax(file, json)) return;
    std::string error;
    if (auto t = Assets::TryLoad<Template>(file, error)) copies_.push_back(t);
    else Add({file, "", "", error});
  }

  // Checks a settings file field by field against the described type, without building the record.
  // JSON that is not an object has no "$type" either and goes to Data.
  void Record(const std::string& file, const std::string& name) {
    std::optional<Json> json;
    if (!Syntax(file, json)) return;
    auto type = json->is_object() ? json->find("$type") : json->end();
    // A file without "$type" is plain data (a localization table), read as its kind is read.
    if (type == json->end()) {
      Data(file, name);
      return;
    }
    // A "$type" that is not a string ends up as an unknown type as well, shown as it stands in the
    // file.
    const TypeInfo* info = type->is_string() ? TypeRegistry::Find(type->get<std::string>()) : nullptr;
    if (!info) {
      Add({file, "", "$type", "unknown record type " + type->dump() + "; check the name against its KV_DESCRIBE_RECORD"});
      return;
    }
    ContentContext ctx(file);
    for (auto it = json->begin(); it != json->end(); ++it) {
      if (it.key() == "$type") continue;
      const Field* f = info->FindField(it.key());
      if (!f) {
        ctx.Add(it.key(), "unknown field for " + info->name);
        continue;
      }
      ReadContext::Step step(ctx, it.key());
      // Try turns a failed read into a problem, so one bad field does not hide those after it.
      ctx.Try([&] { f->check(*it, ctx); });
    }
  }

  // Runs each reader whose prefix fits, not just the first; a file that fits none gets no check
  // here.
  void Data(const std::string& file, const std::string& name) {
    for (const auto& kind : DataKinds()) {
      if (!name.starts_with(kind.prefix)) continue;
      try {
        kind.read(Files::ReadAllText(root_ / file), file);
      } catch (const std::exception& e) {
        // The reader names the file first; the problem names it already.
        std::string what = e.what();
        // The extra 2 covers the colon and space: "text/a.json: bad key" becomes "bad key".
        if (what.starts_with(file + ": ")) what.erase(0, file.size() + 2);
        Add({file, "", "", what});
      }
    }
  }

  // fonts.json is optional. Each font is loaded through its key, the name the game would ask for,
  // so the mapping is tested along with the font file.
  void Fonts() {
    std::optional<Json> json;
    std::error_code ec;
    if (!fs::exists(root_ / "fonts.json", ec)) return;
    if (!Syntax("fonts.json", json)) return;
    if (!json->is_object()) {
      Add({"fonts.json", "", "", "expected an object of font name to font file"});
      return;
    }
    for (auto it = json->begin(); it != json->end(); ++it) {
      if (!it->is_string()) {
        Add({"fonts.json", "", it.key(), "expected the path of a font file, found " + std::string(it->type_name())});
        continue;
      }
      std::string error;
      if (!Assets::TryLoad<Font>(it.key(), error)) Add({"fonts.json", "", it.key(), error});
    }
  }

  void Asset(std::type_index type, const std::string& kind, const std::string& name, const std::string& file) {
    std::string error;
    // A loader may fail without giving a reason; the kind then supplies the message.
    if (!Assets::LoadErased(AssetQuery{type, name}, error))
      Add({file, "", "", error.empty() ? kind + " could not be loaded" : error});
  }

  // A sleeping copy of each file exercises what only a live copy can tell (C++ types of
  // references, setters); nothing wakes, and the runtime goes with its objects.
  void TrialCopies() {
    Runtime runtime;
    for (const auto& t : copies_) {
      GameObject* holder = GameObject::Create("check");
      // The holder is made inactive before anything is placed under it; the other way round, the
      // copy would be built under an active parent.
      holder->SetActive(false);
      t->InstantiateRoots(holder->transform());
      // Shutting down inside the loop clears one file's objects before the next file is built.
      runtime.Shutdown();
    }
  }

  fs::path root_;
  // Problem texts already added, and scene and template paths already handled.
  std::set<std::string> seen_, done_;
  std::vector<std::shared_ptr<Template>> copies_;
};

}  // namespace

void RegisterDataReader(std::string prefix, DataReader reader) { DataKinds().push_back({std::move(prefix), std::move(reader)}); }

std::vector<Problem> CheckContent(const fs::path& root) {
  const fs::path previousRoot = Assets::root();
  Assets::SetRoot(root);
  Checker checker(root);
  // The sink refers to the local checker, so it must be replaced before this function returns.
  ProblemSink previous = Assets::SetProblemSink([&](const Problem& p) { checker.Add(p); });
  // Catching here lets the two restoring calls below run even when a loader throws, and the
  // problems found so far are still returned.
  try {
    checker.Run();
  } catch (const std::exception& e) {
    checker.Add({"", "", "", std::string("the check stopped: ") + e.what()});
  }
  Assets::SetProblemSink(std::move(previous));
  Assets::SetRoot(previousRoot);
  // A member of a local is not moved implicitly; without std::move the list would be copied.
  return std::move(checker.problems_);
}

}  // namespace engine
