/*
 * Finds, loads and caches content by type and name. A request reaches LoadErased, which looks in
 * the cache, then the built-ins, then runs the type's registered loader or, for a record type
 * without one, reads a JSON file field by field. Loaders, built-ins, cache and names live in one
 * State; the cached part belongs to a single content root and is dropped when that root changes.
 * Loaders hand failures back as error text, and it is the caller that logs them. Registration
 * happens during static initialisation, at the end of the code.
 */
#include "engine/content/Assets.h"

#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/content/ContentContext.h"
#include "engine/content/Template.h"
#include "engine/platform/Files.h"
#include "engine/platform/Images.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty folder marks a loader that FileKinds leaves out.
struct LoaderEntry {
  std::string kind, folder;
  std::vector<std::string> extensions;
  std::function<std::shared_ptr<void>(std::string_view, std::string&)> load;
};

using Key = std::pair<std::type_index, std::string>;

// The type is part of the key, so a sprite and a font may share a name. Entries in names are raw
// addresses, valid only while the cache keeps those assets alive, so the two must be cleared
// together.
struct State {
  std::optional<fs::path> cacheRoot;  // the root the cache was filled from
  std::unordered_map<std::type_index, LoaderEntry> loaders;
  std::map<Key, std::shared_ptr<void>> builtins;
  std::map<Key, std::shared_ptr<void>> cache;
  std::unordered_map<const void*, std::string> names;
  std::optional<std::map<std::string, std::string>> fonts;  // fonts.json, once per root
  ProblemSink sink;
};

// A function-local static, so that loaders can be registered from static initialisers in any
// order.
State& S() {
  static State s;
  return s;
}

// Scene files are parsed into Templates too; a key type of their own keeps the two caches apart.
struct SceneKey {};

// Catches a root changed directly through Paths, without SetRoot. Loaders and built-ins do not
// depend on the root and stay.
void SyncRoot() {
  auto& s = S();
  fs::path now = Paths::contentRoot();
  if (s.cacheRoot && *s.cacheRoot == now) return;
  s.cacheRoot = now;
  s.cache.clear();
  s.names.clear();
  s.fonts.reset();
}

bool SafeRelative(std::string_view name) {
  if (name.empty()) return false;
  fs::path p(name);
  // On Windows "C:x" and "\x" are not absolute but still leave the root, hence the two further
  // tests.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Judged on the text alone: "ui/../Win" is refused even though it would end up inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Case counts: "Win.JSON" does not have the extension ".json".
bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
}

// "ui/Win", "ui/Win.json" and "templates/ui/Win.json" are the same file.
std::string ContentPath(std::string_view folder, std::string_view name) {
  std::string path(name);
  const std::string prefix = std::string(folder) + "/";
  // A name that begins with the folder is taken as already complete, so a subfolder
  // templates/templates has to be written out in full.
  if (path.rfind(prefix, 0) != 0) path = prefix + path;
  if (!HasExtension(path, ".json")) path += ".json";
  return path;
}

// The file's text, or why it cannot be had.
bool ReadText(const fs::path& file, std::string& out, std::string* why = nullptr) {
  // Only FileError becomes a reason; other exceptions pass through to the caller.
  try {
    out = Files::ReadAllText(file);
    return true;
  } catch (const FileError& e) {
    if (why) *why = e.what();
    return false;
  }
}

const std::map<std::string, std::string>& Fonts(std::string& error) {
  auto& s = S();
  if (s.fonts) return *s.fonts;
  // Set before reading, so a missing or broken file leaves an empty map and is not read again
  // until the cache is cleared or the root changes. Only the call that did the reading fills in
  // error.
  s.fonts.emplace();
  if (!Files::Exists(Assets::root() / "fonts.json")) {
    error = "there is no fonts.json in the content root";
    return *s.fonts;
  }
  std::string why;
  auto j = Template::ReadJson("fonts.json", why);
  if (!j || !j->is_object()) {
    error = "fonts.json is not a JSON object of font name to font file" + (why.empty() ? "" : " (" + why + ")");
    return *s.fonts;
  }
  for (auto it = j->begin(); it != j->end(); ++it)
    if (it->is_string()) (*s.fonts)[it.key()] = it->get<std::string>();
  return *s.fonts;
}

std::shared_ptr<Font> LoadFont(std::string_view name, std::string& error) {
  std::string unreadable;
  const auto& fonts = Fonts(unreadable);
  auto it = fonts.find(std::string(name));
  if (it == fonts.end()) {
    error = !unreadable.empty() ? "font \"" + std::string(name) + "\": " + unreadable : "font \"" + std::string(name) + "\" is not in fonts.json; add \"" + std::string(name) + "\": \"<font file>\" there";
    return nullptr;
  }
  fs::path file = it->second;
  // Relative font files are taken from the content root, absolute ones as they are.
  if (!file.is_absolute()) file = Assets::root() / file;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "font \"" + std::string(name) + "\": file " + file.string() + " does not exist (fonts.json)";
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  font->name = std::string(name);
  font->file = file;
  return font;
}

// A file in text/ hides one of the same name in settings/, and within a folder .json is tried
// before .txt.
std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name, std::string& error) {
  static const std::vector<std::string> exts = {".json", ".txt"};
  auto file = Assets::FindFile("text", name, exts);
  if (!file) file = Assets::FindFile("settings", name, exts);
  if (!file) {
    error = "text \"" + std::string(name) + "\" not found: no file text/" + std::string(name) + " or settings/" +
            std::string(name) + " (.json, .txt) under the content root";
    return nullptr;
  }
  auto asset = std::make_shared<TextAsset>();
  // The asset's own name drops folder and extension: "intro/Hello.txt" becomes "Hello", while the
  // cache keeps the name as requested.
  asset->name = fs::path(name).stem().string();
  std::string why;
  if (!ReadText(*file, asset->text, &why)) {
    error = "text \"" + std::string(name) + "\": " + why;
    return nullptr;
  }
  return asset;
}

std::shared_ptr<Sprite> LoadSpriteFile(const fs::path& file, std::string_view name, std::string& error) {
  // The decoder logs why it failed; that reason belongs in this one problem instead.
  std::string reason;
  // The temporary sink refers to the local reason, so the previous sink has to be back before this
  // function returns. If several messages arrive, the last one is kept.
  auto previous = Log::SetSink([&](LogLevel, std::string_view text) { reason = std::string(text); });
  std::shared_ptr<Texture> texture = Images::Load(file);
  Log::SetSink(std::move(previous));
  if (!texture) {
    error = "sprite \"" + std::string(name) + "\": " + (reason.empty() ? file.string() + " cannot be decoded" : reason);
    return nullptr;
  }
  texture->name = fs::path(name).stem().string();
  return Images::MakeSprite(std::move(texture));
}

std::shared_ptr<void> ReadRecordFile(const AssetQuery& q, std::string& error) {
  if (!SafeRelative(q.name)) {
    error = "record file \"" + std::string(q.name) + "\" must be a path inside the content root";
    return nullptr;
  }
  std::string path(q.name);
  if (!HasExtension(path, ".json")) path += ".json";
  if (!Files::Exists(Assets::root() / path)) {
    error = q.recordType->name + " file \"" + path + "\" not found under the content root";
    return nullptr;
  }
  std::string why;
  auto parsed = Template::ReadJson(path, why);
  if (!parsed) {
    error = path + ": " + why;
    return nullptr;
  }
  const Json& j = *parsed;
  if (!j.is_object()) {
    error = path + ": a " + q.recordType->name + " file holds one JSON object";
    return nullptr;
  }
  std::shared_ptr<void> record = q.newRecord();
  ContentContext ctx(path);
  // The record is returned whatever problems ctx has gathered; only a missing, unreadable or
  // non-object file makes the load fail.
  ReadRecordFields(*q.recordType, record.get(), j, ctx);
  return record;
}

}  // namespace

// Driven by the keys in the JSON, so a field the file does not mention keeps the value the new
// record started with. An unknown key is noted in ctx and the remaining keys are still read.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, ContentContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "$type") {
      const TypeInfo* named = it->is_string() ? TypeRegistry::Find(it->get<std::string>()) : nullptr;
      // A subtype's name is accepted too, but the fields are still looked up in the type that was
      // asked for.
      if (!named || !named->IsA(type))
        ctx.Add("$type", "this file is read as " + type.name + ", but says it is " + it->dump());
      continue;
    }
    const Field* field = type.FindField(it.key());
    if (!field) {
      ctx.Add(it.key(), "unknown field for " + type.name);
      continue;
    }
    ReadContext::Step step(ctx, it.key());
    ctx.Try([&] { field->read(self, *it, ctx); });
  }
  // Runs last, once the keys in the file have been gone through.
  if (type.afterRead) ctx.Try([&] { type.afterRead(self); });
}

fs::path Assets::root() { return Paths::contentRoot(); }

void Assets::SetRoot(fs::path root) {
  Paths::SetContentRoot(std::move(root));
  // Needed even when the path is the same: SyncRoot compares paths only and would keep the old
  // assets.
  ClearCache();
}

// Assets still held elsewhere live on, but NameOf no longer knows them, and the next load makes a
// new object.
void Assets::ClearCache() {
  auto& s = S();
  s.cacheRoot.reset();
  s.cache.clear();
  s.names.clear();
  s.fonts.reset();
}

// Returns null with a non-empty error on failure. Failures are not cached, so a later call tries
// again.
std::shared_ptr<void> Assets::LoadErased(const AssetQuery& q, std::string& error) {
  SyncRoot();
  auto& s = S();
  auto loader = s.loaders.find(q.type);
  Key key{q.type, std::string(q.name)};
  // "settings/Hat" and "settings/Hat.json" are one record file.
  if (loader == s.loaders.end() && q.recordType && !HasExtension(key.second, ".json")) key.second += ".json";
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
  // Built-ins come before files: the sprite "White" is the built-in even if art/White.png exists,
  // while "White.png" is a different key and goes to the loader.
  if (auto it = s.builtins.find(key); it != s.builtins.end()) return it->second;
  std::shared_ptr<void> asset;
  if (loader != s.loaders.end()) {
    // A loader may come back into this function for another name, as the template loader does.
    asset = loader->second.load(q.name, error);
  } else if (q.recordType && q.newRecord) {
    asset = ReadRecordFile(AssetQuery{q.type, key.second, q.recordType, q.newRecord}, error);
  } else {
    error = "no loader is registered for assets of type " + std::string(q.type.name()) + " (\"" + key.second + "\")";
    return nullptr;
  }
  if (!asset) {
    if (error.empty()) error = "\"" + key.second + "\" could not be loaded";
    return nullptr;
  }
  // emplace keeps an existing name. A template requested as "ui/Win" was already entered as
  // "templates/ui/Win.json" by the inner load, so NameOf goes on giving the full path. This has to
  // precede the next line, which moves the key away.
  s.names.emplace(asset.get(), key.second);
  s.cache.emplace(std::move(key), asset);
  return asset;
}

// Looks up by address alone, first among loaded assets, then by a scan of the built-ins. The
// result is empty for an asset found in neither.
std::string Assets::NameOf(std::type_index, const void* asset) {
  auto& s = S();
  if (auto it = s.names.find(asset); it != s.names.end()) return it->second;
  for (auto& [key, value] : s.builtins)
    if (value.get() == asset) return key.second;
  return {};
}

std::shared_ptr<Template> Assets::LoadTemplate(std::string_view path) {
  return Load<Template>(ContentPath("templates", path));
}

std::shared_ptr<Template> Assets::LoadScene(std::string_view path) {
  std::string error;
  // The pointer stored under SceneKey is really a Template, so casting it back here is valid.
  auto scene = std::static_pointer_cast<Template>(LoadErased(AssetQuery{typeid(SceneKey), ContentPath("scenes", path)}, error));
  if (!scene) LogLoadError(error);
  return scene;
}

std::shared_ptr<Sprite> Assets::BuiltinSprite(std::string_view name) {
  auto& s = S();
  auto it = s.builtins.find(Key{typeid(Sprite), std::string(name)});
  return it == s.builtins.end() ? nullptr : std::static_pointer_cast<Sprite>(it->second);
}

// The name is tried as written, then with each extension added: "Hero" in art tries Hero,
// Hero.png, Hero.jpg and Hero.jpeg. Adding rather than replacing lets a name contain dots. The
// error_code form turns a disk error into "not found" instead of an exception.
std::optional<fs::path> Assets::FindFile(std::string_view folder, std::string_view name, const std::vector<std::string>& extensions) {
  if (!SafeRelative(name)) return std::nullopt;
  std::error_code ec;
  fs::path base = root() / folder;
  fs::path direct = base / name;
  if (fs::is_regular_file(direct, ec)) return direct;
  for (const auto& ext : extensions) {
    fs::path withExt = base / (std::string(name) + ext);
    if (fs::is_regular_file(withExt, ec)) return withExt;
  }
  return std::nullopt;
}

// Passing an empty sink sends problems to the log again.
ProblemSink Assets::SetProblemSink(ProblemSink sink) {
  ProblemSink previous = std::move(S().sink);
  S().sink = std::move(sink);
  return previous;
}

void Assets::Report(const Problem& problem) {
  if (auto& sink = S().sink) return sink(problem);
  Log::Error("content: " + problem.ToString());
}

std::vector<Assets::FileKind> Assets::FileKinds() {
  std::vector<FileKind> out;
  for (auto& [type, entry] : S().loaders)
    if (!entry.folder.empty()) out.push_back({type, entry.kind, entry.folder, entry.extensions});
  return out;
}

void Assets::RegisterErased(std::type_index type, std::string kind, std::string folder, std::vector<std::string> extensions,
                            std::function<std::shared_ptr<void>(std::string_view, std::string&)> load) {
  auto& s = S();
  // Has to come before the next line, which moves kind away.
  if (s.loaders.count(type)) Log::Warning("the loader for " + kind + " assets is registered twice; the later one is used");
  s.loaders[type] = LoaderEntry{std::move(kind), std::move(folder), std::move(extensions), std::move(load)};
}

void Assets::AddBuiltinErased(std::type_index type, std::string name, std::shared_ptr<void> asset) {
  // Adding the same type and name again replaces the earlier built-in.
  S().builtins[Key{type, std::move(name)}] = std::move(asset);
}

void Assets::LogLoadError(const std::string& error) { Log::Error(error); }

std::string Assets::Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

// Empty parts leave no stray separator: file "a.json", field "hp" and message "bad" give "a.json:
// hp: bad".
std::string Problem::ToString() const {
  std::string out;
  for (const std::string* part : {&file, &object, &field, &message})
    if (!part->empty()) out += (out.empty() ? "" : ": ") + *part;
  return out;
}

namespace {
std::shared_ptr<Sprite> PlainSprite(const char* name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  return sprite;
}

std::shared_ptr<void> ResolveHook(const AssetQuery& q, std::string& error) { return Assets::LoadErased(q, error); }
std::string NameHook(std::type_index type, const void* asset) { return Assets::NameOf(type, asset); }

// The constant exists for its initialiser, which installs the hooks and registers the loaders and
// built-ins at start-up.
[[maybe_unused]] const bool kRegistered = [] {
  GetAssetHooks().resolve = &ResolveHook;
  GetAssetHooks().nameOf = &NameHook;
  Assets::RegisterFileLoader<Sprite>("sprite", "art", {".png", ".jpg", ".jpeg"}, &LoadSpriteFile);
  Assets::RegisterLoader<Font>("font", &LoadFont);
  Assets::RegisterLoader<TextAsset>("text", &LoadTextAsset);
  Assets::RegisterLoader<Template>("template", [](std::string_view name, std::string& error) -> std::shared_ptr<Template> {
    std::string path = ContentPath("templates", name);
    // ContentPath leaves a full path unchanged, so the inner load takes the other branch and the
    // recursion ends after one step. Both spellings then share one Template.
    if (path != name) {
      // Another spelling of a file the cache may hold already.
      if (auto known = Assets::TryLoad<Template>(path, error)) return known;
      return nullptr;
    }
    if (!SafeRelative(path)) {
      error = "template \"" + path + "\" must be a path inside the content root";
      return nullptr;
    }
    std::string why;
    auto t = Template::ParseFile(path, false, why);
    if (!t) error = "template \"" + path + "\": " + why;
    return t;
  });
  Assets::RegisterLoader<SceneKey>("scene", [](std::string_view name, std::string& error) -> std::shared_ptr<SceneKey> {
    std::string path(name);
    if (!SafeRelative(path)) {
      error = "scene \"" + path + "\" must be a path inside the content root";
      return nullptr;
    }
    std::string why;
    auto t = Template::ParseFile(path, true, why);
    if (!t) error = "scene \"" + path + "\": " + why;
    // Goes through void because the two types are unrelated. No SceneKey is ever read through this
    // pointer; LoadScene turns it back into a Template.
    return std::static_pointer_cast<SceneKey>(std::static_pointer_cast<void>(t));
  });
  // Plain built-ins, drawn as their colour: the sprites a UI image starts from.
  for (const char* name : {"White", "UISprite", "Background", "Knob"}) Assets::AddBuiltin<Sprite>(name, PlainSprite(name));
  return true;
}();
}  // namespace

}  // namespace engine
