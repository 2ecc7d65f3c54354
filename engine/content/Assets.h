#pragma once
// The content root and what is loaded from it by name, cached while the root stays the same:
//
//   auto icon  = engine::Assets::Load<engine::Sprite>("ui/coin");           // art/ui/coin.png, or a built-in
//   auto latin = engine::Assets::Load<engine::Font>("Latin");               // as fonts.json maps it
//   auto table = engine::Assets::Load<engine::TextAsset>("localization/en"); // text/localization/en.json
//   auto win   = engine::Assets::LoadTemplate("templates/ui/Win.json");
//   engine::Instantiate(*win, canvas->transform());
//
// Settings-like assets are described records, each in its own JSON file, loaded once and shared:
//
//   struct GameSettings {
//     KV_RECORD(GameSettings)
//     std::string mainSceneName = "Main";
//     std::shared_ptr<engine::Template> maskScreenPrefab;   // "templates/ui/Mask.json"
//   };
//   KV_DESCRIBE_RECORD(GameSettings, "Kelvora.Manager.GameSettings") {
//     type.Field("mainSceneName", &GameSettings::mainSceneName).Field("maskScreenPrefab", &GameSettings::maskScreenPrefab);
//   }
//   std::shared_ptr<GameSettings> settings = engine::Assets::LoadRecord<GameSettings>("settings/GameSettings.json");
//
// A record file may name its type with "$type": "Kelvora.Manager.GameSettings" so that `kelvora
// check` can check it. A field std::shared_ptr<Item> names such a file ("settings/items/Hat.json")
// or holds the record inline as an object; records named by file are shared like any asset.
//
// Another type's owner plugs in its loader once, from its own source file:
//
//   static const bool kClipLoader = (engine::Assets::RegisterFileLoader<AudioClip>(
//       "audio clip", "audio", {".wav"},
//       [](const std::filesystem::path& file, std::string_view, std::string& error) { ... }), true);
//
// Problems met while loading (a missing file, a bad field) go to the problem sink: the log unless
// `kelvora check` collects them.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/base/Texture.h"
#include "engine/content/Font.h"
#include "engine/content/Problem.h"
#include "engine/content/TextAsset.h"
#include "engine/reflect/Codec.h"

namespace engine {

class Template;

class Assets {
 public:
  /// Loads one asset by name; none with `error` set when it cannot.
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(std::string_view name, std::string& error)>;
  /// Loads one asset from the file its name was found at.
  template <class T>
  using FileLoader = std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string_view name, std::string& error)>;

  /// The content root: Paths::contentRoot(). Changing it (here or there) drops the cache.
  static std::filesystem::path root();
  static void SetRoot(std::filesystem::path root);
  /// Forgets every cached asset; holders keep theirs.
  static void ClearCache();

  /// The cached asset of type T named `name`, loaded by T's loader on first use. None when it
  /// cannot be loaded; the reason is logged.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name) {
    std::string error;
    auto asset = TryLoad<T>(name, error);
    if (!asset) LogLoadError(error);
    return asset;
  }
  /// The same, with the reason in `error` instead of the log.
  template <class T>
  static std::shared_ptr<T> TryLoad(std::string_view name, std::string& error) {
    return std::static_pointer_cast<T>(LoadErased(AssetQuery{typeid(T), name}, error));
  }

  /// A described record from its own JSON file (relative to the root), cached and shared. Fields
  /// that do not read are reported and keep their initial values; none when the file is missing
  /// or not JSON.
  template <Described T>
  static std::shared_ptr<T> LoadRecord(std::string_view path) {
    AssetQuery q{typeid(T), path};
    q.recordType = &T::StaticType();
    q.newRecord = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    std::string error;
    auto record = std::static_pointer_cast<T>(LoadErased(q, error));
    if (!record) LogLoadError(error);
    return record;
  }

  /// A template file: "templates/ui/Win.json", or "ui/Win" for the same file. None when missing.
  static std::shared_ptr<Template> LoadTemplate(std::string_view path);
  /// A scene file: "scenes/Main.json", or "Main".
  static std::shared_ptr<Template> LoadScene(std::string_view path);

  /// Registers T's loader (its owner does, once); `kind` names T in messages ("audio clip").
  template <class T>
  static void RegisterLoader(std::string kind, Loader<T> load) {
    RegisterErased(typeid(T), std::move(kind), {}, {},
                   [load = std::move(load)](std::string_view name, std::string& error) -> std::shared_ptr<void> {
                     return load(name, error);
                   });
  }
  /// Registers a loader for files under `folder` of the root: a name is tried as given, then with
  /// each extension. `kelvora check` loads every such file.
  template <class T>
  static void RegisterFileLoader(std::string kind, std::string folder, std::vector<std::string> extensions, FileLoader<T> load) {
    auto f = folder;
    auto e = extensions;
    RegisterErased(typeid(T), kind, std::move(folder), std::move(extensions),
                   [kind, f = std::move(f), e = std::move(e), load = std::move(load)](
                       std::string_view name, std::string& error) -> std::shared_ptr<void> {
                     auto file = FindFile(f, name, e);
                     if (!file) {
                       error = kind + " \"" + std::string(name) + "\" not found: no file " + f + "/" + std::string(name) +
                               (e.empty() ? std::string() : " (" + Join(e) + ")") + " under the content root";
                       return nullptr;
                     }
                     return load(*file, name, error);
                   });
  }
  /// A built-in asset, found by name before any file (built-in sprites, test doubles).
  template <class T>
  static void AddBuiltin(std::string name, std::shared_ptr<T> asset) {
    AddBuiltinErased(typeid(T), std::move(name), std::move(asset));
  }
  /// A sprite from the built-ins by name (no file lookup); none when there is no such built-in.
  static std::shared_ptr<Sprite> BuiltinSprite(std::string_view name);

  /// `folder/name` under the root if it is a file, else `folder/name + ext` for the first
  /// extension that exists. Names may not leave the root.
  static std::optional<std::filesystem::path> FindFile(std::string_view folder, std::string_view name,
                                                       const std::vector<std::string>& extensions);

  /// Where content problems go (the log by default); returns the previous sink. An empty sink
  /// restores the log.
  static ProblemSink SetProblemSink(ProblemSink sink);
  static void Report(const Problem& problem);

  /// A loader's folder and extensions, for walking the content (`kelvora check`).
  struct FileKind {
    std::type_index type;
    std::string kind;
    std::string folder;
    std::vector<std::string> extensions;
  };
  static std::vector<FileKind> FileKinds();

  // Type-erased core of the templates above.
  static std::shared_ptr<void> LoadErased(const AssetQuery& query, std::string& error);
  static std::string NameOf(std::type_index type, const void* asset);

 private:
  static void RegisterErased(std::type_index type, std::string kind, std::string folder, std::vector<std::string> extensions,
                             std::function<std::shared_ptr<void>(std::string_view, std::string&)> load);
  static void AddBuiltinErased(std::type_index type, std::string name, std::shared_ptr<void> asset);
  static void LogLoadError(const std::string& error);
  static std::string Join(const std::vector<std::string>& parts);
};

}  // namespace engine
