/*
 * Runs the save record's life: OnCreate loads it or falls back to a fresh one, OnStart completes
 * it, and OnDestroy writes it a last time. SaveData lets failures reach the caller, while
 * SaveDataOrKeep turns them into a logged state and a return value. Writes handed to the
 * background writer report later through TakeOutcome, which is polled at each update and save. The
 * saveFailing_ flag joins both paths, so a run of failures is logged once.
 */
#include "persistence/GameSaveManager.h"

#include <stdexcept>

#include "engine/base/FrameCost.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "persistence/EncryptedJsonSaver.h"

namespace Kelvora::GameSave {

KV_DESCRIBE(GameSaveManager, "Kelvora.GameSave.GameSaveManager", engine::Component) {
  type.Op("SaveData", &GameSaveManager::SaveData);
}

std::string GameSaveManager::playerId() const { return gameSave ? gameSave->playerId() : std::string(); }

GameSave& GameSaveManager::Record() {
  if (!gameSave) throw std::logic_error("GameSaveManager has no record yet: its object has never been active");
  return *gameSave;
}

PlayerLog& GameSaveManager::GetPlayerLog() { return Record().GetPlayerLog(); }
UserPref& GameSaveManager::GetUserPref(const std::string& key, float value) { return Record().GetUserPref(key, value); }
const UserPref* GameSaveManager::FindUserPref(const std::string& key) { return Record().FindUserPref(key); }
ItemSave& GameSaveManager::GetItemSave(const std::string& id) { return Record().GetItemSave(id); }
AchievementSave& GameSaveManager::GetAchievementSave(const std::string& id) { return Record().GetAchievementSave(id); }

void GameSaveManager::SaveData() {
  if (!dataSaver) throw std::logic_error("GameSaveManager has no saver yet: its object has never been active");
  {
    // The inner block ends the cost scope before OnDataSaved is raised, so the listeners' work is
    // not counted as saving.
    engine::CostScope cost(engine::Cost::Save);
    dataSaver->Save(Record());
  }
  if (!OnDataSaved.empty()) OnDataSaved.Invoke();
}

bool GameSaveManager::SaveDataOrKeep() { return Keep(true); }

bool GameSaveManager::Keep(bool behind) {
  // Collects earlier background results first, so that the check after the hand-over sees only
  // what has finished since.
  TakeOutcome();
  bool written = true;
  try {
    if (!dataSaver) throw std::logic_error("GameSaveManager has no saver yet: its object has never been active");
    engine::CostScope cost(engine::Cost::Save);
    if (behind) written = dataSaver->SaveBehind(Record());
    else dataSaver->Save(Record());
  } catch (const std::exception& e) {
    Failed(e.what());
    return false;
  }
  // A disk writer that writes as it is handed over (tests) has the outcome already.
  if (!written && TakeOutcome().failures > 0) return false;
  // A write merely handed over is not yet known to have succeeded; clearing the failure state is
  // then left to TakeOutcome.
  if (written) Landed();
  if (!OnDataSaved.empty()) OnDataSaved.Invoke();
  return true;
}

// The counter makes the poll cheap: with finishedSeen_ at 3 and Finished() still 3, the saver is
// not asked. The count is read before the outcome, so a write finishing in between raises it again
// and causes another look.
engine::WriteBehind::Outcome GameSaveManager::TakeOutcome() {
  const uint64_t finished = engine::WriteBehind::Finished();
  if (finished == finishedSeen_ || !dataSaver) return {};
  finishedSeen_ = finished;
  engine::WriteBehind::Outcome outcome = dataSaver->TakeOutcome();
  // Failures are handled before successes, so a batch that failed once and then ended well leaves
  // saveFailing_ false.
  if (outcome.failures > 0) Failed(outcome.error);
  if (outcome.landed > 0 && outcome.lastOk) Landed();
  return outcome;
}

void GameSaveManager::Failed(const std::string& why) {
  if (!saveFailing_) engine::Log::Error("save not written, the game goes on and the next save writes it: " + why);
  saveFailing_ = true;
}

void GameSaveManager::Landed() {
  if (saveFailing_) engine::Log::Info("save written again: \"" + JsonSaver::GetSaveFilename().string() + "\"");
  saveFailing_ = false;
}

namespace {
// Which identifier a set-aside save opens with, named by the file that holds it: the identifier
// is the key's password and stays out of the log.
std::string OpensWith() {
  const auto replaced = engine::Device::replacedIdentifierFile();
  if (!replaced.empty())
    return ", it opens with the earlier device identifier kept in \"" + replaced.string() + "\" (kelvora save verify --device-id)";
  return ", it does not open with this device's identifier";
}
}  // namespace

// A missing file is no error: Load returns false and the empty record made here stays in use.
void GameSaveManager::OnCreate() {
  gameSave = std::make_unique<GameSave>();
  dataSaver = std::make_unique<EncryptedJsonSaver>();
  try {
    engine::CostScope cost(engine::Cost::Save);
    dataSaver->Load(*gameSave);
  } catch (const std::exception& e) {
    // Play goes on from a fresh record; the unreadable file is kept for recovery, since the next
    // save would otherwise write over it.
    gameSave = std::make_unique<GameSave>();
    std::string kept;
    // Has its own try so that a failing move neither escapes OnCreate nor hides the read error;
    // its message is added to the same log line.
    try {
      if (JsonSaver::KeepUnreadableAside()) kept = "; the file was kept as \"" + JsonSaver::GetUnreadableFilename().string() + "\"" + OpensWith();
    } catch (const std::exception& moveError) {
      kept = std::string("; it could not be kept aside: ") + moveError.what();
    }
    engine::Log::Error("save file cannot be read: " + std::string(e.what()) + "; starting from a fresh save" + kept);
  }
}

void GameSaveManager::OnStart() {
  GameSave& save = Record();
  // Fills only an empty id, so one loaded from the save is kept even if the device identifier has
  // changed.
  if (save.playerId().empty()) save.SetPlayerId(engine::Device::deviceUniqueIdentifier());
  save.GetPlayerLog().Log();
}

void GameSaveManager::OnUpdate() {
  TakeOutcome();
}

void GameSaveManager::OnDestroy() {
  if (!gameSave || !dataSaver) return;
  // The last save waits for the disk: nothing may be left for a writer the process outlives.
  dataSaver->Flush();
  // Runs after Flush, so no older background write can land on top of this one. Keep also catches
  // a failing write, where SaveData would throw out of the teardown.
  Keep(false);
}

}  // namespace Kelvora::GameSave
