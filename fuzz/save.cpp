// The save file: the encrypted file as it is read at start-up (IV, AES-CBC, padding), and the
// text inside it (JSON, the record's fields and its after-reading hooks). A record that loads
// must write out and read back to the same text.
#include "FuzzSupport.h"
#include "engine/json/Json.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

using namespace Kelvora::GameSave;

namespace {
void CheckRoundTrip(const GameSave& save) {
  const std::string text = engine::ToJson(save);
  GameSave back;
  engine::FromJsonOverwrite(text, back);
  FUZZ_CHECK(engine::ToJson(back) == text);
}

template <class Saver>
void LoadAs(std::span<const uint8_t> bytes) {
  kelvora::fuzz::WriteFile(JsonSaver::GetSaveFilename(), bytes);
  GameSave save;
  bool loaded = false;
  try {
    loaded = Saver().Load(save);
  } catch (const std::exception&) {
    return;  // unreadable: the manager keeps it aside and starts afresh
  }
  FUZZ_CHECK(loaded);
  CheckRoundTrip(save);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  engine::Paths::SetPersistentDataPath(kelvora::fuzz::Scratch());
  engine::Device::SetDeviceId("fuzz-device");
  kelvora::fuzz::WriteSeedsWhenAsked([](const std::filesystem::path& folder) {
    GameSave save;
    save.SetPlayerId("fuzz-device");
    save.GetPlayerLog().Log();
    save.GetUserPref("currency-0", 250).value = 1250;
    save.GetUserPref("level", 3);
    save.GetItemSave("cannon-2");
    save.GetAchievementSave("first-win");
    EncryptedJsonSaver().Save(save);
    std::filesystem::copy_file(JsonSaver::GetSaveFilename(), folder / "encrypted.sav");
    JsonSaver().Save(save);
    std::filesystem::copy_file(JsonSaver::GetSaveFilename(), folder / "plain.sav");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  LoadAs<EncryptedJsonSaver>(bytes);
  // Nearly every change to the encrypted bytes fails the padding check: the text is fuzzed too.
  LoadAs<JsonSaver>(bytes);
  return 0;
}
