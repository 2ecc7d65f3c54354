/*
 * Gives the fuzz targets silent logs, a temporary folder and seed writing. When seeds are asked
 * for, the process ends before any fuzzing starts.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include "engine/base/Log.h"
#include "engine/content/Assets.h"

namespace kelvora::fuzz {

namespace fs = std::filesystem;

namespace {
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::random_device rd;
    // The process id and a random number keep parallel runs out of each other's folders.
    path = fs::temp_directory_path() / ("kelvora-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    // The error_code overload reports failure without throwing from the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};
}  // namespace

void Quiet() {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  engine::Assets::SetProblemSink([](const engine::Problem&) {});
}

const fs::path& Scratch() {
  // Made on the first call and shared by later ones.
  static ScratchFolder folder;
  return folder.path;
}

fs::path Content() { return KELVORA_CONTENT_DIR; }

void WriteSeedsWhenAsked(const std::function<void(const fs::path&)>& write) {
  const char* folder = std::getenv("KELVORA_FUZZ_SEEDS");
  // An empty variable counts as unset.
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  write(folder);
  std::exit(0);
}

void WriteFile(const fs::path& file, std::span<const uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kelvora::fuzz
