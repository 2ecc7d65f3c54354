/*
 * Works out the game's folders from one shared State, which the setters change and the getters
 * read afresh, so a new setting counts from the next call on. An explicitly set path wins;
 * otherwise the path is built from the environment and game id, or from the content root.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {
struct State {
  std::optional<fs::path> dataPath;
  std::optional<fs::path> streamingPath;
  fs::path contentRoot = "content";
  std::string gameId = "kelvora";
};
// Built on first call, so it can be used even while other globals are being initialised.
State& S() {
  static State s;
  return s;
}

// The game id names a folder: keep it to one plain path component.
std::string SafeComponent(const std::string& id) {
  std::string out;
  for (char ch : id) out += (ch == '/' || ch == '\\' || ch == '\0') ? '_' : ch;
  // "a/b" has become "a_b" by now; an empty id or a dot name would point at the parent folders, so
  // the default replaces it.
  if (out.empty() || out == "." || out == "..") out = "kelvora";
  return out;
}
}  // namespace

fs::path Paths::DefaultPersistentDataPath() {
  fs::path root;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    root = xdg;
  } else {
    const char* home = std::getenv("HOME");
    root = (home && *home) ? fs::path(home) / ".local" / "share" : fs::temp_directory_path();
  }
  return root / "kelvora" / SafeComponent(S().gameId);
}

fs::path Paths::persistentDataPath() {
  fs::path p = S().dataPath ? *S().dataPath : DefaultPersistentDataPath();
  std::error_code ec;
  // The error code form does not throw: the path is returned even when the folder could not be
  // made, and the caller finds out on using it.
  fs::create_directories(p, ec);
  return p;
}

void Paths::SetPersistentDataPath(fs::path path) { S().dataPath = std::move(path); }

fs::path Paths::streamingAssetsPath() { return S().streamingPath ? *S().streamingPath : S().contentRoot / "streaming"; }

void Paths::SetStreamingAssetsPath(fs::path path) { S().streamingPath = std::move(path); }

void Paths::SetContentRoot(fs::path root) { S().contentRoot = std::move(root); }

fs::path Paths::contentRoot() { return S().contentRoot; }

void Paths::SetGameId(std::string id) { S().gameId = std::move(id); }

const std::string& Paths::gameId() { return S().gameId; }

void Paths::Reset() { S() = State{}; }

}  // namespace engine
