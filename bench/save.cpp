// Saving and loading a large record (10,000 prefs, 1,000 items, 100 achievements) through the
// encrypted saver, beside the floor for the same bytes: key derivation, AES of the same JSON text
// and, for loading, a parse with nlohmann alone. Both sides read and write the same file the
// same durable way (temporary file, flush to disk, rename), so the ratio shows what the record
// layer adds. Prints the times and ratios.
#include <cstdio>
#include <filesystem>
#include <map>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "LargeRecord.h"
#include "Recorder.h"
#include "engine/json/Json.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

namespace {

using namespace Kelvora::GameSave;
namespace fs = std::filesystem;
const std::string& kDevice = kBenchDevice;

struct Setup {
  fs::path dir;
  GameSave record;
  std::string json;
  Setup() {
    dir = fs::temp_directory_path() / ("kelvora-bench-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Paths::SetPersistentDataPath(dir);
    engine::Device::SetDeviceId(kDevice);
    record.SetPlayerId(kDevice);
    FillLargeRecord(record);
    json = engine::ToJson(record);
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
Setup& S() {
  static Setup s;
  return s;
}

engine::Crypto::AesKey BareKey() {
  engine::Crypto::AesKey key;
  PKCS5_PBKDF2_HMAC(kDevice.data(), static_cast<int>(kDevice.size()), EncryptedJsonSaver::s_Salt.data(), 32, 1000,
                    EVP_sha1(), 32, key.data());
  return key;
}

void BM_Save(benchmark::State& state) {
  EncryptedJsonSaver saver;
  for (auto _ : state) saver.Save(S().record);
  state.counters["json_bytes"] = static_cast<double>(S().json.size());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SaveFloor(benchmark::State& state) {
  const std::string& text = S().json;
  const fs::path file = S().dir / "floor.sav";
  std::vector<uint8_t> out(16 + text.size() + 16);
  for (auto _ : state) {
    auto key = BareKey();
    engine::Crypto::RandomBytes(std::span<uint8_t>(out.data(), 16));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), out.data());
    EVP_EncryptUpdate(ctx, out.data() + 16, &n1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + 16 + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    engine::AtomicFile f(file);
    f.Write(out.data(), static_cast<size_t>(16 + n1 + n2));
    f.Commit();
  }
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  EncryptedJsonSaver saver;
  saver.Save(S().record);
  size_t prefs = 0;
  for (auto _ : state) {
    GameSave loaded;
    saver.Load(loaded);
    prefs = loaded.prefDictionary.size();
  }
  if (prefs != 10000) state.SkipWithError("load lost entries");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_LoadFloor(benchmark::State& state) {
  EncryptedJsonSaver().Save(S().record);
  const fs::path file = JsonSaver::GetSaveFilename();
  for (auto _ : state) {
    auto bytes = engine::Files::ReadAllBytes(file);
    auto key = BareKey();
    std::string plain(bytes.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), bytes.data());
    EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(plain.data()), &n1, bytes.data() + 16, static_cast<int>(bytes.size() - 16));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(plain.data()) + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(static_cast<size_t>(n1 + n2));
    auto doc = nlohmann::json::parse(plain);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond);

// Where the time goes: the record to text and back, without key, cipher or file.
void BM_ToJson(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::ToJson(S().record));
}
BENCHMARK(BM_ToJson)->Unit(benchmark::kMillisecond);

void BM_FromJson(benchmark::State& state) {
  for (auto _ : state) {
    GameSave loaded;
    engine::FromJsonOverwrite(S().json, loaded);
    benchmark::DoNotOptimize(loaded.prefDictionary.size());
  }
}
BENCHMARK(BM_FromJson)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(S().json));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  auto& m = recorder.real;
  auto& cpu = recorder.cpu;
  std::printf("\nrecord of 10,000 prefs, 1,000 items, 100 achievements (%zu bytes of JSON)\n", S().json.size());
  // Wall time holds the flush to disk, which varies with the disk; CPU time shows the work alone.
  for (auto [ours, floor] : {std::pair{"BM_Save", "BM_SaveFloor"}, std::pair{"BM_Load", "BM_LoadFloor"}})
    if (m.count(ours) && m.count(floor))
      std::printf("%-5s wall %.3f ms, floor %.3f ms, ratio %.2f; cpu %.3f ms, floor %.3f ms, ratio %.2f (goal <= 1.5)\n",
                  ours + 3, m[ours], m[floor], m[ours] / m[floor], cpu[ours], cpu[floor], cpu[ours] / cpu[floor]);
  return 0;
}
