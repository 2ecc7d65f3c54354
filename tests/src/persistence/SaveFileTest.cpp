/*
 * Checks saves on disk from end to end: the encrypted layout, loading and saving through the
 * manager, failed or interrupted writes, and the exit codes of the save command. BareDecrypt reads
 * a file with OpenSSL alone and WriteEncrypted builds one from any text, so the tests can inspect
 * good files and plant bad ones. A World provides the data folder, the frames and a log that can
 * be counted. Savers, managers and helpers all use the one path from JsonSaver, which lies in that
 * folder, so the World has to exist before a file is written. A manager loads as soon as it is
 * added, so planted files must be in place before that.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "engine/json/Json.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "persistence/EncryptedJsonSaver.h"
#include "persistence/GameSaveManager.h"

using namespace Kelvora::GameSave;
using engine::Files;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> ReadBytes(const fs::path& p) { return Files::ReadAllBytes(p); }

// Decrypts a save with bare OpenSSL calls, as another tool would.
std::string BareDecrypt(const std::vector<uint8_t>& file, const std::string& deviceId) {
  uint8_t key[32];
  // Salt, 1000 rounds, SHA-1 and a 32-byte key have to match what the saver derives; a change on
  // one side alone makes the layout test fail.
  PKCS5_PBKDF2_HMAC(deviceId.data(), static_cast<int>(deviceId.size()), EncryptedJsonSaver::s_Salt.data(), 32, 1000,
                    EVP_sha1(), 32, key);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The first 16 bytes of the file are the IV, so callers must pass at least that many.
  EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, file.data());
  std::vector<uint8_t> out(file.size());
  int n1 = 0, n2 = 0;
  // Decryption starts behind the IV. The buffer has the size of the whole file, which is more than
  // the plain text can need.
  EVP_DecryptUpdate(ctx, out.data(), &n1, file.data() + 16, static_cast<int>(file.size() - 16));
  // The final step checks the padding, which is where a wrong key normally shows. The context is
  // freed before the result is examined, so both ways out release it.
  int ok = EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  if (ok != 1) return "<padding error>";
  return std::string(out.begin(), out.begin() + n1 + n2);
}

// Encrypts any text as a save for `deviceId`.
void WriteEncrypted(const std::string& text, const std::string& deviceId) {
  engine::Crypto::AesIv iv{};
  // A new IV for each file, placed in front of the ciphertext below, as BareDecrypt expects.
  engine::Crypto::RandomBytes(iv);
  auto cipher = engine::Crypto::AesCbcEncrypt(EncryptedJsonSaver::DeriveKey(deviceId), iv,
                                              {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  std::vector<uint8_t> file(iv.size() + cipher.size());
  std::memcpy(file.data(), iv.data(), iv.size());
  std::memcpy(file.data() + iv.size(), cipher.data(), cipher.size());
  Files::WriteAllBytes(JsonSaver::GetSaveFilename(), file);
}

// Builds the same content at each call, so a test can compare a file with a fresh Sample instead
// of keeping the one it saved.
GameSave Sample() {
  GameSave s;
  s.SetPlayerId("player");
  s.GetUserPref("level-0-0", 1);
  s.GetUserPref("currency-0", 250);
  s.GetItemSave("hat").unlocked = true;
  s.GetAchievementSave("first").claims = 1;
  return s;
}

// Writes half of the text, then fails, as a full disk would.
class FailingSaver : public EncryptedJsonSaver {
 protected:
  // Only the stream is replaced; the rest of the save runs as in the real saver.
  std::unique_ptr<TextWriter> GetWriteStream() override {
    struct Half : TextWriter {
      std::unique_ptr<TextWriter> inner;
      void Write(std::string_view text) override {
        // Half of the text reaches the real writer before the throw, so the failure hits a write
        // that has already begun.
        inner->Write(text.substr(0, text.size() / 2));
        throw engine::FileError("no space left on device");
      }
      void Close() override { inner->Close(); }
    };
    auto w = std::make_unique<Half>();
    // The qualified name reaches the base class's stream; an unqualified call would come back to
    // this override without end.
    w->inner = EncryptedJsonSaver::GetWriteStream();
    return w;
  }
};
}  // namespace

TEST(SaveFile, LayoutIsIvThenCiphertextOfTheCompactJson) {
  engine::testing::World world;
  GameSave save = Sample();
  EncryptedJsonSaver saver;
  saver.Save(save);
  const std::string expected = engine::ToJson(save);
  auto first = ReadBytes(JsonSaver::GetSaveFilename());
  // Stops the test here on a short file, because the unsigned subtractions below would wrap and
  // BareDecrypt needs a full IV.
  ASSERT_GT(first.size(), 16u);
  EXPECT_EQ((first.size() - 16) % 16, 0u);
  // Padding adds 1 to 16 bytes, a whole block when the text already fills its last one: 31 bytes
  // of text give 32 of ciphertext, and 32 give 48.
  EXPECT_EQ(first.size() - 16, (expected.size() / 16 + 1) * 16);
  EXPECT_EQ(BareDecrypt(first, "test-device"), expected);
  EXPECT_EQ(JsonSaver::GetSaveFilename(), world.dataDir() / "kelvora.sav");

  // The same record again: equal length and equal plain text, but different bytes because the IV
  // changes.
  saver.Save(save);
  auto second = ReadBytes(JsonSaver::GetSaveFilename());
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::equal(first.begin(), first.begin() + 16, second.begin()));  // a new IV
  EXPECT_EQ(BareDecrypt(second, "test-device"), expected);

  GameSave loaded;
  EXPECT_TRUE(saver.Load(loaded));
  EXPECT_EQ(engine::ToJson(loaded), expected);
  EXPECT_TRUE(engine::AtomicFile::TempFilesOf(JsonSaver::GetSaveFilename()).empty());
}

TEST(SaveFile, PlainJsonSaverAndMissingFile) {
  engine::testing::World world;
  GameSave save = Sample();
  JsonSaver plain;
  GameSave untouched = Sample();
  EXPECT_FALSE(plain.Load(untouched));  // no file: the record keeps what it holds
  EXPECT_EQ(untouched.GetUserPref("currency-0", 0).value, 250.f);
  plain.Save(save);
  EXPECT_EQ(Files::ReadAllText(JsonSaver::GetSaveFilename()), engine::ToJson(save));
  plain.Delete();
  EXPECT_FALSE(Files::Exists(JsonSaver::GetSaveFilename()));
}

TEST(SaveFile, NonAsciiDeviceCharactersBecomeQuestionMarks) {
  // A character gives one mark per UTF-16 unit, not per byte: the two-byte and three-byte
  // characters give one each, and the four-byte one, a surrogate pair in UTF-16, gives two.
  EXPECT_EQ(EncryptedJsonSaver::DeviceBytes("a\xC3\xA9z\xE4\xBD\xA0\xF0\x9F\x98\x80!"),
            (std::vector<uint8_t>{'a', '?', 'z', '?', '?', '!'}));
  // The key is derived from the replaced bytes, so both identifiers lead to the same key.
  EXPECT_EQ(EncryptedJsonSaver::DeriveKey("\xC3\xA9"), EncryptedJsonSaver::DeriveKey("?"));
}

TEST(SaveManager, FirstRunFillsThePlayerIdInMemoryAndTheDestructionWritesIt) {
  fs::path saveFile;
  {
    engine::testing::World world;
    saveFile = JsonSaver::GetSaveFilename();
    auto* go = engine::GameObject::Create("KelvoManager");
    auto* manager = go->AddComponent<GameSaveManager>();
    // Adding the component loads the save, but the player id and the day's log entry are filled in
    // only when the first frame runs.
    EXPECT_EQ(manager->playerId(), "");
    world.RunFrames(1);
    EXPECT_EQ(manager->playerId(), "test-device");
    EXPECT_EQ(manager->GetPlayerLog().logTimes, 1);
    // The first frame changes the record in memory only. With no call to SaveData in this test,
    // the file found further down comes from the manager's destruction.
    EXPECT_FALSE(Files::Exists(saveFile));
    manager->GetUserPref("currency-0", 10);
    engine::Destroy(go);
    world.RunFrames(1);
    ASSERT_TRUE(Files::Exists(saveFile));
    GameSave back;
    EXPECT_TRUE(EncryptedJsonSaver().Load(back));
    EXPECT_EQ(back.playerId(), "test-device");
    EXPECT_EQ(back.GetPlayerLog().logTimes, 1);
    EXPECT_EQ(back.GetUserPref("currency-0", 0).value, 10.f);
    // A missing file is an ordinary first run and must not be logged as an error.
    EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
  }
}

TEST(SaveManager, SaveDataRaisesOnDataSavedAndTheNextRunLoadsIt) {
  engine::testing::World world;
  int raised = 0;
  auto id = GameSaveManager::OnDataSaved.Add([&] { ++raised; });
  auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
  world.RunFrames(1);
  manager->GetItemSave("hat").level = 3;
  manager->SaveData();
  EXPECT_EQ(raised, 1);
  // The event is static and outlives this test, while the handler refers to a local counter, so it
  // has to be removed before the counter goes away.
  GameSaveManager::OnDataSaved.Remove(id);
  auto* next = engine::GameObject::Create("n")->AddComponent<GameSaveManager>();
  // No frame has run for this manager, so both values must come from the file and not from the
  // first-frame setup.
  EXPECT_EQ(next->GetItemSave("hat").level, 3);
  EXPECT_EQ(next->playerId(), "test-device");
}

TEST(SaveManager, ASaveForAnotherDeviceGivesAFreshRecordAndIsKeptAside) {
  engine::testing::World world;
  // The key depends on the device identifier, so switching it after the save makes an intact file
  // unreadable.
  engine::Device::SetDeviceId("old-phone");
  GameSave save = Sample();
  EncryptedJsonSaver().Save(save);
  const auto original = ReadBytes(JsonSaver::GetSaveFilename());
  engine::Device::SetDeviceId("new-phone");
  // Occupies the place where the unreadable save will go, to show that an older copy does not
  // block the move.
  Files::WriteAllText(JsonSaver::GetUnreadableFilename(), "an older unreadable copy");

  auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
  EXPECT_EQ(world.CountLog(LogLevel::Error, "save file cannot be read"), 1);
  EXPECT_EQ(world.CountLog(LogLevel::Error, "kelvora.sav.unreadable"), 1);
  EXPECT_TRUE(manager->gameSave->prefDictionary.empty());
  EXPECT_EQ(manager->playerId(), "");
  EXPECT_EQ(ReadBytes(JsonSaver::GetUnreadableFilename()), original);  // the older copy replaced
  // The file was moved, not copied, which leaves the path free for the fresh record's first save.
  EXPECT_FALSE(Files::Exists(JsonSaver::GetSaveFilename()));
  world.RunFrames(1);
  EXPECT_EQ(manager->playerId(), "new-phone");
  manager->SaveData();
  GameSave back;
  EXPECT_TRUE(EncryptedJsonSaver().Load(back));
  EXPECT_EQ(back.playerId(), "new-phone");
  // The kept copy still opens with its own device.
  engine::Device::SetDeviceId("old-phone");
  EXPECT_EQ(BareDecrypt(ReadBytes(JsonSaver::GetUnreadableFilename()), "old-phone"), engine::ToJson(save));
}

TEST(SaveManager, UnreadableFilesOfEveryKindGiveAFreshRecord) {
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  // The first two cases are broken as encrypted files. The other three decrypt with the right key
  // and fail only when the text is read as a record.
  const Case cases[] = {
      {"cut off", [] {
         GameSave s = Sample();
         EncryptedJsonSaver().Save(s);
         auto bytes = Files::ReadAllBytes(JsonSaver::GetSaveFilename());
         // Seven bytes fewer leaves a ciphertext that is no longer a multiple of the 16-byte
         // block.
         bytes.resize(bytes.size() - 7);
         Files::WriteAllBytes(JsonSaver::GetSaveFilename(), bytes);
       }},
      {"shorter than an IV", [] { Files::WriteAllText(JsonSaver::GetSaveFilename(), "short"); }},
      {"not JSON", [] { WriteEncrypted("{\"_playerId\":", "test-device"); }},
      {"duplicate keys", [] { WriteEncrypted(R"({"items":[{"id":"a"},{"id":"a"}]})", "test-device"); }},
      {"wrong type", [] { WriteEncrypted(R"({"prefs":{"key":"a"}})", "test-device"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A World for each case gives it an empty folder and an empty log, so the count of one error
    // holds every time.
    engine::testing::World world;
    // Must run after the World exists, which decides the path, and before the manager is added,
    // which loads at once.
    c.write();
    auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
    EXPECT_EQ(world.CountLog(LogLevel::Error, "save file cannot be read"), 1);
    EXPECT_TRUE(manager->gameSave->itemDictionary.empty());
    EXPECT_TRUE(Files::Exists(JsonSaver::GetUnreadableFilename()));
  }
}

TEST(SaveManager, ACrashDuringASaveLeavesThePreviousSave) {
  engine::testing::World world;
  auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
  manager->GetUserPref("currency-0", 100);
  manager->SaveData();
  const auto good = ReadBytes(JsonSaver::GetSaveFilename());

  // A writer that fails midway: the error reaches the caller, nothing is raised.
  int raised = 0;
  auto id = GameSaveManager::OnDataSaved.Add([&] { ++raised; });
  manager->dataSaver = std::make_unique<FailingSaver>();
  // From here memory holds 5 while the file still holds 100; the checks below tell the two apart.
  manager->GetUserPref("currency-0", 0).value = 5;
  EXPECT_THROW(manager->SaveData(), engine::FileError);
  // SaveData raises the event only after the saver has returned, so a throw skips it.
  EXPECT_EQ(raised, 0);
  GameSaveManager::OnDataSaved.Remove(id);
  EXPECT_EQ(ReadBytes(JsonSaver::GetSaveFilename()), good);

  // A temporary file left by a process that died mid-write (no process has that id), cut off halfway.
  fs::path temp = JsonSaver::GetSaveFilename();
  temp += ".tmp.99999999.0";
  Files::WriteAllBytes(temp, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  GameSave back;
  EXPECT_TRUE(EncryptedJsonSaver().Load(back));
  // The load ignores the leftover file and still finds the record of the last completed save.
  EXPECT_EQ(back.GetUserPref("currency-0", 0).value, 100.f);
  // The next good save goes through over the leftover.
  manager->dataSaver = std::make_unique<EncryptedJsonSaver>();
  manager->SaveData();
  // A completed save also clears temporary files of processes that are gone.
  EXPECT_FALSE(Files::Exists(temp));
  GameSave after;
  EXPECT_TRUE(EncryptedJsonSaver().Load(after));
  // The failed save did not undo the change in memory, so the next one writes the 5.
  EXPECT_EQ(after.GetUserPref("currency-0", 0).value, 5.f);
  manager->dataSaver.reset();  // no save at the end of the test
}

TEST(SaveManager, SavesGoBehindTheFrameAFailureThereIsReportedAtTheNextFrameAndNothingIsLost) {
  engine::testing::World world;
  engine::WriteBehind& writer = engine::WriteBehind::Shared();
  // Sends the saves to the writer's own thread, so their outcome is unknown when the call returns.
  writer.SetInline(false);
  auto* go = engine::GameObject::Create("m");
  auto* manager = go->AddComponent<GameSaveManager>();
  world.RunFrames(1);
  int raised = 0;
  auto id = GameSaveManager::OnDataSaved.Add([&] { ++raised; });
  // Stays usable for the whole test, because entries do not move when others are added.
  float& coins = manager->GetUserPref("currency-0", 0).value;
  const fs::path blocker = JsonSaver::GetSaveFilename() / "in the way";
  fs::create_directories(blocker);  // nothing can be renamed over a folder that holds something

  for (float v : {1.f, 2.f}) {
    coins = v;
    EXPECT_TRUE(manager->SaveDataOrKeep());  // handed over: the disk's answer comes later
    // Waits until the disk has answered; the frame after it is what brings the failure to the log.
    writer.WaitAll();
    world.RunFrames(1);
    EXPECT_EQ(world.CountLog(LogLevel::Error, "save not written"), 1);  // once, not at every failure
  }
  // Takes the folder away so that the next rename can succeed.
  fs::remove_all(JsonSaver::GetSaveFilename());
  coins = 3;
  manager->SaveDataOrKeep();
  writer.WaitAll();
  world.RunFrames(1);
  EXPECT_EQ(world.CountLog(LogLevel::Info, "save written again"), 1);
  // One for each of the three calls, including the two whose writes failed: here the event means
  // that the record was handed over, not that it is on the disk.
  EXPECT_EQ(raised, 3);
  GameSaveManager::OnDataSaved.Remove(id);

  // Saves in quick succession: a read after them finds the newest.
  for (int v = 4; v <= 60; ++v) {
    coins = static_cast<float>(v);
    manager->SaveDataOrKeep();
  }
  // Neither WaitAll nor a frame comes before this load, so the load itself has to take pending
  // saves into account.
  GameSave back;
  ASSERT_TRUE(EncryptedJsonSaver().Load(back));
  EXPECT_EQ(back.GetUserPref("currency-0", 0).value, 60.f);
  // The last save, with one still on its way, waits for the disk.
  manager->SaveDataOrKeep();
  // Changed after the previous save was handed over with 60, so a 61 in the file can only come
  // from the save made at destruction.
  coins = 61;
  engine::Destroy(go);
  world.RunFrames(1);
  GameSave last;
  ASSERT_TRUE(EncryptedJsonSaver().Load(last));
  EXPECT_EQ(last.GetUserPref("currency-0", 0).value, 61.f);
  // Still the single error from the blocked path: none of the later saves added one.
  EXPECT_EQ(world.CountLog(LogLevel::Error), 1);
}

namespace {
struct CommandRun {
  int code;
  std::string out;
};
// Runs the built program through the shell, so callers have to quote paths themselves.
CommandRun RunKelvora(const std::string& args) {
  // Error output is merged into the captured text, so messages can be checked whichever stream
  // they use.
  std::string cmd = std::string(KELVORA_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = pclose(pipe);
  // A run ended by a signal gives -1, which matches none of the expected exit codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
}  // namespace

// The codes under test: 0 for a readable save, 1 when there is no save, 2 when one exists but
// cannot be read.
TEST(SaveCommand, DumpAndVerifyExitCodes) {
  engine::testing::World world;
  const std::string dir = "--data-dir '" + world.dataDir().string() + "'";
  CommandRun missing = RunKelvora("save verify " + dir + " --device-id test-device");
  EXPECT_EQ(missing.code, 1) << missing.out;
  EXPECT_NE(missing.out.find("no save"), std::string::npos) << missing.out;
  EXPECT_EQ(RunKelvora("save dump " + dir + " --device-id test-device").code, 1);
  const fs::path typo = world.dataDir() / "no" / "such";
  EXPECT_EQ(RunKelvora("save verify --data-dir '" + typo.string() + "' --device-id test-device").code, 1);
  // A mistyped folder must be reported and not created by the command.
  EXPECT_FALSE(fs::exists(typo));

  GameSave save = Sample();
  EncryptedJsonSaver().Save(save);
  CommandRun dump = RunKelvora("save dump " + dir + " --device-id test-device");
  EXPECT_EQ(dump.code, 0) << dump.out;
  // An exact match, with both streams captured, also shows that nothing else was printed.
  EXPECT_EQ(dump.out, engine::ToJson(save) + "\n");
  CommandRun ok = RunKelvora("save verify " + dir + " --device-id test-device");
  EXPECT_EQ(ok.code, 0) << ok.out;
  // Counting line ends requires the report on a good save to be a single line.
  EXPECT_EQ(std::count(ok.out.begin(), ok.out.end(), '\n'), 1) << ok.out;

  CommandRun wrongDevice = RunKelvora("save verify " + dir + " --device-id another");
  EXPECT_EQ(wrongDevice.code, 2) << wrongDevice.out;
  EXPECT_NE(wrongDevice.out.find("device identifier"), std::string::npos) << wrongDevice.out;
  EXPECT_EQ(RunKelvora("save dump " + dir + " --device-id another").code, 2);

  struct Bad {
    std::string text;
    const char* says;
  };
  // Both texts are encrypted with the right key, so the command gets past decryption and has to
  // name the fault in the text.
  for (const Bad& bad : {Bad{"[1,", "not valid JSON"}, Bad{R"({"prefs":[{"key":"a"},{"key":"a"}]})", "duplicate key"}}) {
    WriteEncrypted(bad.text, "test-device");
    CommandRun r = RunKelvora("save verify " + dir + " --device-id test-device");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(bad.says), std::string::npos) << r.out;
  }
  auto bytes = Files::ReadAllBytes(JsonSaver::GetSaveFilename());
  // Three bytes short of a whole block: this has to be reported as damage, not as a wrong device
  // identifier.
  bytes.resize(bytes.size() - 3);
  Files::WriteAllBytes(JsonSaver::GetSaveFilename(), bytes);
  CommandRun damaged = RunKelvora("save verify " + dir + " --device-id test-device");
  EXPECT_EQ(damaged.code, 2) << damaged.out;
  EXPECT_NE(damaged.out.find("damaged"), std::string::npos) << damaged.out;
}

TEST(SaveManager, AnUnusableIdentifierIsKeptAsideAndTheSetAsideSaveOpensWithTheOneTheLogNames) {
  engine::testing::World world;
  // Removes the identifier in use, so that the one in the file decides the key.
  engine::Device::ClearDeviceId();
  const fs::path idFile = world.dataDir() / engine::Device::kDeviceIdFile;
  // White space around the identifier is not part of it: this one still opens its save.
  Files::WriteAllText(idFile, "  phone-7\t\r\n");
  WriteEncrypted(engine::ToJson(Sample()), "phone-7");
  {
    auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
    EXPECT_EQ(manager->gameSave->GetItemSave("hat").unlocked, true);
    EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
    // Without a saver the manager writes nothing when it is destroyed, so it cannot overwrite the
    // file prepared for the second half.
    manager->dataSaver.reset();
  }
  // Makes the second manager start from the identifier file's new contents instead of the
  // identifier already in use.
  engine::Device::Reset();

  // An identifier this version cannot use (inner white space), with a save written for it.
  Files::WriteAllText(idFile, "my phone\n");
  WriteEncrypted(engine::ToJson(Sample()), "my phone");
  // The first manager shares this log; clearing it leaves only the lines of the second for the
  // search below.
  world.ClearLog();
  auto* manager = engine::GameObject::Create("m")->AddComponent<GameSaveManager>();
  EXPECT_TRUE(manager->gameSave->itemDictionary.empty());
  std::string line;
  for (const auto& l : world.log())
    if (l.text.find("save file cannot be read") != std::string::npos) line = l.text;
  ASSERT_FALSE(line.empty());
  const std::string marker = "kept in \"";
  const size_t at = line.find(marker);
  ASSERT_NE(at, std::string::npos) << line;
  // Takes the text between the marker's quote and the next one: from kept in "/x/id" it gives
  // /x/id.
  const fs::path named = line.substr(at + marker.size(), line.find('"', at + marker.size()) - at - marker.size());
  EXPECT_EQ(named, fs::path(idFile.string() + ".unreadable"));
  const std::string old = Files::ReadAllText(named);
  // The set-aside file keeps its contents as they were, line end included, so the identifier is
  // cut at the line end before it serves as the key.
  EXPECT_EQ(BareDecrypt(ReadBytes(JsonSaver::GetUnreadableFilename()), old.substr(0, old.find('\n'))),
            engine::ToJson(Sample()));
  // The new identifier is stored in its place and is the one in use.
  EXPECT_EQ(engine::Device::ReadIdentifierFile(idFile), engine::Device::deviceUniqueIdentifier());
  manager->dataSaver.reset();
}

TEST(SaveCommand, VerifyOnlyReadsAndNamesTheFile) {
  engine::testing::World world;
  const std::string dir = "--data-dir '" + world.dataDir().string() + "'";
  const fs::path idFile = world.dataDir() / engine::Device::kDeviceIdFile;
  WriteEncrypted(engine::ToJson(Sample()), "phone-7");
  Files::WriteAllText(idFile, "phone-7\t\n");
  CommandRun ok = RunKelvora("save verify " + dir);
  // No identifier is passed, so the command reads the file and has to drop the tab and line end
  // around it.
  EXPECT_EQ(ok.code, 0) << ok.out;

  Files::WriteAllText(idFile, "my phone\n");
  CommandRun damaged = RunKelvora("save verify " + dir);
  EXPECT_EQ(damaged.code, 2) << damaged.out;
  EXPECT_NE(damaged.out.find("is damaged"), std::string::npos) << damaged.out;
  // Unlike the manager, which sets an unusable identifier aside and stores a new one, the command
  // leaves the file as it found it.
  EXPECT_EQ(Files::ReadAllText(idFile), "my phone\n");
  EXPECT_FALSE(fs::exists(fs::path(idFile.string() + ".unreadable")));

  // 1e400 follows the JSON grammar but exceeds the range of a double, which ends near 1.8e308.
  WriteEncrypted(R"({"prefs":[{"key":"a","value":1e400}]})", "phone-7");
  CommandRun huge = RunKelvora("save verify " + dir + " --device-id phone-7");
  EXPECT_EQ(huge.code, 2) << huge.out;
  // The message gives the file first, then the path of the value inside the record, then the
  // reason, so a single bad entry can be found.
  EXPECT_NE(huge.out.find(JsonSaver::GetSaveFilename().string() + ": prefs[0].value: not valid JSON"), std::string::npos)
      << huge.out;
}
