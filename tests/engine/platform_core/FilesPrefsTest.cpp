/*
 * Exercises file access, data paths, the preference store and the write-behind queue on real files
 * in a World's data folder. Text is written to a temporary file beside its target and then put in
 * the target's place, so many checks look at which of the two exists and what it holds. Raw
 * helpers go around Files to plant damaged or left-over files and to see the exact bytes on disk.
 * The write-behind queue is one shared object: tests that want delayed writes turn inline mode off
 * first, and must wait for the queue before a raw look at the file.
 */
#include <fstream>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/PlayerPrefsManager.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Binary mode and the string's own length keep each byte as given, zeros included. The stream
// closes on return, so the file is complete for whatever reads it next.
void WriteRaw(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// Returns a byte-order mark like any other bytes, and an empty string for a file that cannot be
// opened. It does not wait for writes still queued in WriteBehind.
std::string ReadRaw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(Files, TextBytesBomExistsDelete) {
  engine::testing::World world;
  fs::path file = Files::Join(world.dataDir(), "a.txt");
  EXPECT_FALSE(Files::Exists(file));
  Files::WriteAllText(file, "h\xC3\xA9llo");
  EXPECT_EQ(ReadRaw(file), "h\xC3\xA9llo");  // no byte-order mark written
  // The three bytes EF BB BF are a UTF-8 byte-order mark, which reading as text drops.
  WriteRaw(file, "\xEF\xBB\xBFtext");
  EXPECT_EQ(Files::ReadAllText(file), "text");
  // The same three bytes inside binary data, between a zero and 255, must come back untouched.
  std::vector<uint8_t> bytes{0, 0xEF, 0xBB, 0xBF, 255};
  Files::WriteAllBytes(file, bytes);
  EXPECT_EQ(Files::ReadAllBytes(file), bytes);
  EXPECT_TRUE(Files::Delete(file));
  EXPECT_FALSE(Files::Exists(file));
  // Deleting a file that is not there returns false and does not throw.
  EXPECT_FALSE(Files::Delete(file));
  try {
    Files::ReadAllText(file);
    FAIL() << "expected a FileError";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST(Files, FailedOrCrashedReplaceKeepsTheOldFile) {
  engine::testing::World world;
  fs::path file = world.dataDir() / "state";
  Files::WriteAllText(file, "old");
  // A writer that fails midway.
  EXPECT_THROW(Files::ReplaceAtomically(file,
                                        [](AtomicFile& f) {
                                          // This goes to the temporary file. The throw leaves
                                          // before anything is put in place, so the old text stays
                                          // and the exception reaches the caller.
                                          f.Write("new half");
                                          throw std::runtime_error("disk full");
                                        }),
               std::runtime_error);
  EXPECT_EQ(ReadRaw(file), "old");
  EXPECT_TRUE(AtomicFile::TempFilesOf(file).empty());
  // Leftovers of writers that died (no process has the id 99999999), even a link elsewhere, and
  // the bare name of older versions: none counts, none is written through, the next write
  // removes them. A live writer's file (pid 1 always runs) stays.
  fs::path victim = world.dataDir() / "victim";
  WriteRaw(victim, "untouched");
  // Temporary names are the target's name, ".tmp.", a process id and a further number. The id
  // tells whether the writer may still be alive.
  fs::create_symlink(victim, fs::path(file.string() + ".tmp.99999999.1"));
  WriteRaw(file.string() + ".tmp", "half");
  WriteRaw(file.string() + ".tmp.1.2", "busy");
  // Begins with ".tmp" as well, but a plain prefix match would be wrong to take it: it must be
  // neither listed nor removed.
  WriteRaw(file.string() + ".tmpfile", "not ours");
  Files::WriteAllText(file, "new");
  EXPECT_EQ(ReadRaw(file), "new");
  // Would read "new" if the write had gone through the planted link.
  EXPECT_EQ(ReadRaw(victim), "untouched");
  EXPECT_EQ(AtomicFile::TempFilesOf(file), std::vector<fs::path>{file.string() + ".tmp.1.2"});
  EXPECT_TRUE(Files::Exists(file.string() + ".tmpfile"));
}

TEST(Files, TwoWritersOfOneFileKeepTheirOwnTemporaryFiles) {
  // Two processes saving into one data folder at once: each write must put its own text in place.
  engine::testing::World world;
  fs::path file = world.dataDir() / "state";
  AtomicFile first(file);
  first.Write("first");
  AtomicFile second(file);
  second.Write("second");
  // Same process and same target, so the process id alone cannot keep the names apart.
  EXPECT_NE(first.temp(), second.temp());
  // Must leave the other writer's temporary file alone, or the second Commit would have nothing to
  // put in place. The last one to commit wins.
  first.Commit();
  EXPECT_EQ(ReadRaw(file), "first");
  second.Commit();
  EXPECT_EQ(ReadRaw(file), "second");
  EXPECT_TRUE(AtomicFile::TempFilesOf(file).empty());
}

TEST(Paths, DefaultsFollowXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer.
  std::string keepXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-kv", 1);
  // The last folder is the game id, "kelvora" until SetGameId changes it.
  EXPECT_EQ(Paths::DefaultPersistentDataPath(), fs::path("/tmp/xdg-kv/kelvora/kelvora"));
  Paths::SetGameId("crowd");
  EXPECT_EQ(Paths::DefaultPersistentDataPath(), fs::path("/tmp/xdg-kv/kelvora/crowd"));
  unsetenv("XDG_DATA_HOME");
  // The fallback can be checked only where HOME is set and not empty; elsewhere this step is
  // passed over.
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(Paths::DefaultPersistentDataPath(), fs::path(home) / ".local/share/kelvora/crowd");
  }
  // If the variable was unset at the start, the unsetenv above has already put that back.
  if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  // Comes before the World is made, since the World's own folders must be the ones in force for
  // the last two checks.
  Paths::Reset();
  engine::testing::World world;
  EXPECT_EQ(Paths::persistentDataPath(), world.dataDir());
  EXPECT_EQ(Paths::streamingAssetsPath(), world.contentDir() / "streaming");
}

TEST(Prefs, TypedValuesSurviveARestart) {
  engine::testing::World world;
  {
    // The inner scope ends this store before the next one opens the same folder, as a restart
    // would.
    PrefsStore store(world.dataDir());
    store.SetInt("plays", 3);
    store.SetFloat("volume", 0.1f);
    store.SetString("name", "\xE4\xBD\xA0\xE5\xA5\xBD");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    // No explicit Save: going away normally flushes.
  }
  PrefsStore store(world.dataDir());
  EXPECT_EQ(store.GetInt("plays"), 3);
  // Compared exactly: the trip through the file must not round 0.1f to a neighbouring float.
  EXPECT_EQ(store.GetFloat("volume"), 0.1f);
  EXPECT_EQ(store.GetString("name"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_FALSE(store.HasKey("gone"));
  // Another type than written gives the default.
  EXPECT_EQ(store.GetFloat("plays", -1.f), -1.f);
  EXPECT_EQ(store.GetString("volume", "d"), "d");
  EXPECT_EQ(store.GetInt("name", 7), 7);
  EXPECT_EQ(store.GetInt("missing", 9), 9);
}

TEST(Prefs, WriteCutShortLeavesTheLastGoodValues) {
  engine::testing::World world;
  {
    PrefsStore store(world.dataDir());
    store.SetInt("level", 4);
    store.Save();
  }
  fs::path file = world.dataDir() / PrefsStore::kFileName;
  // A crash mid-write leaves a partial temporary file beside the good one.
  WriteRaw(file.string() + ".tmp.99999999.0", "{\"level\": {\"int\": 5");
  PrefsStore store(world.dataDir());
  // The value comes from the good file; the newer-looking 5 in the leftover is neither used nor
  // reported as an error.
  EXPECT_EQ(store.GetInt("level"), 4);
  EXPECT_EQ(world.CountLog(LogLevel::Error), 0);
  store.SetInt("level", 6);
  store.Save();
  EXPECT_EQ(PrefsStore(world.dataDir()).GetInt("level"), 6);
}

TEST(Prefs, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  engine::testing::World world;
  fs::path file = world.dataDir() / PrefsStore::kFileName;
  // Three ways to be unreadable: cut short, valid JSON that is not an object, and 100000 nested
  // arrays, deep enough to exhaust the stack of a parser that recurses without a limit.
  for (const std::string& bad : {std::string("{\"level\": {\"int\": 5"), std::string("[1,2]"),
                                std::string(100000, '[')}) {
    // Each round must count only its own error.
    world.ClearLog();
    WriteRaw(file, bad);
    PrefsStore store(world.dataDir());
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(world.CountLog(LogLevel::Error), 1);
    // With the total of 1 above, this shows that the single message is the one naming the file.
    EXPECT_EQ(world.CountLog(LogLevel::Error, file.string()), 1);
    fs::path aside = file;
    aside += ".unreadable";
    // Each round replaces the copy set aside by the one before, so it holds the latest bad text.
    EXPECT_EQ(ReadRaw(aside), bad);
    store.SetInt("level", 1);
    store.Save();
    EXPECT_EQ(PrefsStore(world.dataDir()).GetInt("level"), 1);
  }
}

TEST(Prefs, AnEntryThatDoesNotReadCostsOnlyItselfAndNonFiniteFloatsComeBack) {
  engine::testing::World world;
  fs::path file = world.dataDir() / PrefsStore::kFileName;
  // Each entry maps a key to one type name and its value. "level" has text where a number belongs,
  // and "odd" has a type the store does not know.
  WriteRaw(file, R"({"level": {"int": "x"}, "coins": {"int": 7}, "big": {"float": 1e39},
                     "odd": {"colour": 3}, "name": {"string": "me"}})");
  {
    PrefsStore store(world.dataDir());
    EXPECT_EQ(store.GetInt("coins"), 7);
    EXPECT_EQ(store.GetString("name"), "me");
    // 1e39 is above the largest float, about 3.4e38, and reads as infinity, not as an error.
    EXPECT_EQ(store.GetFloat("big"), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(world.CountLog(LogLevel::Error, "key \"level\""), 1);
    EXPECT_EQ(world.CountLog(LogLevel::Error, "key \"odd\""), 1);
    // The file as a whole was valid JSON, so it is not set aside; only single entries failed.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".unreadable")));
    // JSON has no number for NaN or infinity, so these test that the store's own way of writing
    // them reads back.
    store.SetFloat("nan", std::nanf(""));
    store.SetFloat("low", -std::numeric_limits<float>::infinity());
    store.Save();
  }
  // Drops the errors of the first load, so that the next check sees only the second.
  world.ClearLog();
  PrefsStore back(world.dataDir());
  EXPECT_EQ(world.CountLog(LogLevel::Error, "key \"nan\""), 0);
  EXPECT_TRUE(std::isnan(back.GetFloat("nan")));
  EXPECT_EQ(back.GetFloat("low"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.GetFloat("big"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(back.GetInt("coins"), 7);
  // What did not read is still in the file, as it was, for a version that can read it.
  EXPECT_NE(ReadRaw(file).find("\"colour\": 3"), std::string::npos);
}

TEST(Prefs, PlayerPrefsManagerWritesThrough) {
  engine::testing::World world;
  auto* go = GameObject::Create("Prefs");
  auto* prefs = go->AddComponent<Kelvora::Utils::PlayerPrefsManager>();
  EXPECT_EQ(Kelvora::Utils::PlayerPrefsManager::instance(), prefs);
  EXPECT_EQ(prefs->GetInt("PREF_KEY_PLAY_TIMES", 1), 1);
  prefs->SetInt("PREF_KEY_PLAY_TIMES", 2);
  prefs->SetFloat("volume", 0.5f);
  prefs->SetString("who", "me");
  // On disk at once, without a flush or a shutdown.
  PrefsStore onDisk(world.dataDir());
  EXPECT_EQ(onDisk.GetInt("PREF_KEY_PLAY_TIMES"), 2);
  EXPECT_EQ(onDisk.GetFloat("volume"), 0.5f);
  EXPECT_EQ(onDisk.GetString("who"), "me");
  EXPECT_EQ(prefs->GetString("who", "x"), "me");
  EXPECT_EQ(prefs->GetFloat("nothing", 2.5f), 2.5f);
}

TEST(WriteBehind, WritesLandInOrderAndEveryOtherUseOfTheFileWaitsForThem) {
  engine::testing::World world;
  WriteBehind& writer = WriteBehind::Shared();
  // With inline mode off, Replace may return before the file is written, which is what lets later
  // calls meet a pending write.
  writer.SetInline(false);
  const fs::path file = world.dataDir() / "state";
  int handed = 0;
  for (int i = 0; i < 200; ++i, ++handed) writer.Replace(file, "v" + std::to_string(i));
  // ReadAllText waits for the queue itself, so no Wait is needed here.
  EXPECT_EQ(Files::ReadAllText(file), "v199");  // never an older one, however the writes coalesced
  // A direct write after a handed-over one is the one that stays; a delete waits as well.
  writer.Replace(file, "behind");
  Files::WriteAllText(file, "direct");
  // ReadRaw does not wait, so the queue is drained first; a late "behind" would then have shown up
  // over "direct".
  writer.WaitAll();
  EXPECT_EQ(ReadRaw(file), "direct");
  writer.Replace(file, "gone soon");
  EXPECT_TRUE(Files::Delete(file));
  writer.WaitAll();
  EXPECT_FALSE(fs::exists(file));
  handed += 2;
  const WriteBehind::Outcome outcome = writer.Take(file);
  EXPECT_GE(outcome.landed, 2);
  // handed is 200 + 2 = 202. Fewer may land, since a newer text can take the place of one still
  // waiting for the same file.
  EXPECT_LE(outcome.landed, handed);
  EXPECT_EQ(outcome.failures, 0);
  EXPECT_TRUE(outcome.lastOk);
  EXPECT_EQ(writer.Take(file).landed, 0);  // taken once
  EXPECT_TRUE(AtomicFile::TempFilesOf(file).empty());
}

TEST(WriteBehind, AFailureIsKeptForItsOwnerAndTheNextWriteMendsIt) {
  engine::testing::World world;
  WriteBehind& writer = WriteBehind::Shared();
  writer.SetInline(false);
  // The folder "later" does not exist yet, so the first write has nowhere to go.
  const fs::path file = world.dataDir() / "later" / "state";
  writer.Replace(file, "one");
  // Needed before Take, which could otherwise come before the write has failed.
  writer.Wait(file);
  WriteBehind::Outcome failed = writer.Take(file);
  EXPECT_EQ(failed.failures, 1);
  EXPECT_EQ(failed.landed, 0);
  EXPECT_FALSE(failed.lastOk);
  EXPECT_NE(failed.error.find(file.string()), std::string::npos) << failed.error;
  EXPECT_EQ(writer.Take(file).failures, 0);
  fs::create_directories(file.parent_path());
  writer.Replace(file, "two");
  EXPECT_EQ(Files::ReadAllText(file), "two");
  // Counts from the last Take on: only "two" landed, and the earlier failure is not carried over.
  const WriteBehind::Outcome mended = writer.Take(file);
  EXPECT_EQ(mended.landed, 1);
  EXPECT_TRUE(mended.lastOk);
}

TEST(Prefs, ASaveThatFailsBehindTheFrameIsLoggedOnceAndWrittenByALaterSave) {
  engine::testing::World world;
  WriteBehind::Shared().SetInline(false);
  const fs::path file = world.dataDir() / PrefsStore::kFileName;
  fs::create_directories(file / "in the way");  // nothing can be renamed over a folder that holds something
  PrefsStore store(world.dataDir(), false);
  store.SetInt("a", 1);
  store.SaveOrKeep();
  // Brings in the result of the queued write. Only after this can the failure be expected in the
  // log.
  store.Flush();
  EXPECT_EQ(world.CountLog(LogLevel::Error, "preferences not saved"), 1);
  store.SaveOrKeep();  // still unsaved, so written again, and failing again: not logged twice
  store.Flush();
  EXPECT_EQ(world.CountLog(LogLevel::Error, "preferences not saved"), 1);
  fs::remove_all(file);
  store.SaveOrKeep();  // nothing set since: the failed values are what it writes
  // A new store reads the file with no Flush before it, so its load has to wait for the write just
  // handed over.
  EXPECT_EQ(PrefsStore(world.dataDir()).GetInt("a"), 1);
  store.Flush();
  // Counts errors of any text: the save that worked added none.
  EXPECT_EQ(world.CountLog(LogLevel::Error), 1);
}
