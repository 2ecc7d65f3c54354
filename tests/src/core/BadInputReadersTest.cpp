// Every reader of content and stored data against the same bad inputs: a clear error naming the
// file, never a crash (deep nesting overflows a recursive parser), never a wait (a named pipe).
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/content/Check.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/testing/World.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSave.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// One bad file and the words its error must contain. The same text is given to every reader,
// whatever format that reader expects.
struct BadInput {
  const char* what;
  std::string text;  // empty: a named pipe in the file's place
  const char* says;
};

// The order matters: the identifier check at the end of the test takes the named pipe as
// kInputs[2]. The overflowing number appears under several keys, so that readers of different
// formats all meet it.
const BadInput kInputs[] = {  // NOLINT: built once
    {"deep nesting", std::string(100000, '['), "nested deeper than 256 levels"},
    {"a number too big for a double", R"({"items": [{"key": "a", "value": 1e400}], "scenes": 1e400, "x": 1e400})",
     "not valid JSON: number overflow"},
    {"a named pipe", "", "not a regular file"},
    {"a truncated table", R"({"items": [{"key": "a", )", "not valid JSON"},
};

void Put(const fs::path& file, const BadInput& input) {
  fs::create_directories(file.parent_path());
  // mkfifo() fails if the path exists. A pipe left from an earlier case must go as well, since
  // opening one for writing waits until somebody reads it.
  fs::remove(file);
  if (input.text.empty()) {
    // A failed ASSERT leaves only this helper. The calling test carries on, but is still marked as
    // failed.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  } else {
    std::ofstream(file, std::ios::binary) << input.text;
  }
}

// What `kelvora check` says about a content folder holding only `file` (plus the files any
// content needs), all on one string.
std::string Checked(engine::testing::World& world, const std::string& file, const BadInput& input) {
  // The folder is rebuilt for each case, so a problem reported can only come from the one file
  // under test.
  const fs::path root = world.contentDir() / "case";
  fs::remove_all(root);
  fs::create_directories(root);
  // Without a build list the check would have a second problem to report. It is skipped when the
  // build list is itself the bad file.
  if (file != "build.json") std::ofstream(root / "build.json") << R"({"scenes": []})";
  Put(root / file, input);
  std::string all;
  for (const auto& p : engine::CheckContent(root)) all += p.ToString() + "\n";
  return all;
}

TEST(BadInputReaders, EveryReaderGivesAClearErrorAtTheFile) {
  engine::testing::World world;
  for (const BadInput& input : kInputs) {
    SCOPED_TRACE(input.what);
    for (const std::string file : {"templates/T.json", "scenes/S.json", "build.json", "fonts.json", "settings/Game.json",
                                   "settings/localization/English.json"}) {
      const std::string all = Checked(world, file, input);
      // The path with its colon shows that the problem is filed under the right file; the second
      // check shows that it gives the right reason.
      EXPECT_NE(all.find(file + ": "), std::string::npos) << file << "\n" << all;
      EXPECT_NE(all.find(input.says), std::string::npos) << file << "\n" << all;
      // The checker must report the file as an ordinary problem and not give up on the whole
      // folder.
      EXPECT_EQ(all.find("check stopped"), std::string::npos) << all;
    }

    // The save, the preferences and the device identifier.
    const fs::path save = Kelvora::GameSave::JsonSaver::GetSaveFilename();
    // A pipe has no content to encrypt, so it is put directly in the save's place.
    if (input.text.empty()) {
      Put(save, input);
    } else {
      engine::Crypto::AesIv iv{};
      // The bad text is properly encrypted with the key for this device. Decryption then succeeds
      // and it is the JSON reader that has to refuse the text.
      auto cipher = engine::Crypto::AesCbcEncrypt(Kelvora::GameSave::EncryptedJsonSaver::DeriveKey("test-device"), iv,
                                                  {reinterpret_cast<const uint8_t*>(input.text.data()), input.text.size()});
      // The layout of the save file is the IV first and the cipher text straight after it.
      std::vector<uint8_t> bytes(iv.size() + cipher.size());
      std::memcpy(bytes.data(), iv.data(), iv.size());
      std::memcpy(bytes.data() + iv.size(), cipher.data(), cipher.size());
      engine::Files::WriteAllBytes(save, bytes);
    }
    Kelvora::GameSave::GameSave record;
    try {
      Kelvora::GameSave::EncryptedJsonSaver().Load(record);
      // Reached only if Load() did not throw, which would mean the bad save was accepted.
      ADD_FAILURE() << "the save loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(save.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(input.says), std::string::npos) << e.what();
    }
    fs::remove(save);

    const fs::path prefs = world.dataDir() / engine::PrefsStore::kFileName;
    Put(prefs, input);
    // The two counts below must be exactly one, so messages from the readers above are cleared
    // first.
    world.ClearLog();
    { engine::PrefsStore store(world.dataDir()); }
    EXPECT_EQ(world.CountLog(LogLevel::Error, prefs.string()), 1);
    EXPECT_EQ(world.CountLog(LogLevel::Error, input.says), 1);
    // Deletes the copy that was set aside, so the next input starts from a clean folder.
    fs::remove(fs::path(prefs.string() + ".unreadable"));
  }

  const fs::path id = world.dataDir() / engine::Device::kDeviceIdFile;
  Put(id, kInputs[2]);
  // The plain reader throws and leaves the pipe where it is. Replacing it is left to
  // deviceUniqueIdentifier() below.
  EXPECT_THROW(engine::Device::ReadIdentifierFile(id), engine::FileError);
  // Forgets the identifier held in memory, as otherwise the next call would not need to look at
  // the file.
  engine::Device::ClearDeviceId();
  world.ClearLog();
  const std::string made = engine::Device::deviceUniqueIdentifier();
  EXPECT_EQ(world.CountLog(LogLevel::Error, "not a regular file"), 1);
  // The new identifier was also written in the pipe's place, so the next run will read the same
  // one.
  EXPECT_EQ(engine::Device::ReadIdentifierFile(id), made);
  EXPECT_EQ(engine::Device::replacedIdentifierFile(), fs::path(id.string() + ".unreadable"));
}

}  // namespace
