#pragma once
#include <memory>
#include <string>

#include "engine/base/Event.h"
#include "engine/reflect/Describe.h"
#include "persistence/GameSave.h"
#include "persistence/IDataSaver.h"

namespace Kelvora::GameSave {

/// Owns the one save record: loads it when created, fills in the player id and counts the
/// day's login when first active, writes it on SaveData and once more when destroyed.
/// An unreadable save file is logged, kept aside as "kelvora.sav.unreadable", and play goes on
/// with a fresh record that the next save writes over it.
class GameSaveManager : public engine::Component {
  KV_COMPONENT(GameSaveManager)
 public:
  /// Raised after every successful SaveData, and after SaveDataOrKeep has handed its bytes over.
  static inline engine::Event<> OnDataSaved;

  std::unique_ptr<GameSave> gameSave;
  std::unique_ptr<IDataSaver> dataSaver;

  /// The record's player id; empty while there is no record.
  std::string playerId() const;

  // Requests handed to the record; none of them saves.
  PlayerLog& GetPlayerLog();
  UserPref& GetUserPref(const std::string& key, float value);
  const UserPref* FindUserPref(const std::string& key);
  ItemSave& GetItemSave(const std::string& id);
  AchievementSave& GetAchievementSave(const std::string& id);

  /// Writes the record and waits for the disk, then raises OnDataSaved. A failing write throws
  /// before the raise and leaves the previous file in place.
  void SaveData();
  /// SaveData for a caller that moves on whether or not the write succeeds (a won level, a shop
  /// change), without waiting for the disk: the record's bytes are made now and put in place by
  /// the disk writer (engine::WriteBehind), then OnDataSaved is raised. A failure, now or on the
  /// writer's thread (then noticed at the next frame or save), is logged once until a save works
  /// again; the record stays in memory, so the next save that works writes everything. Returns
  /// false when the save is known to have failed.
  ///
  /// The last save, when the manager is destroyed, waits for the disk.
  bool SaveDataOrKeep();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  GameSave& Record();
  /// SaveDataOrKeep, through the disk writer or waiting for the disk.
  bool Keep(bool behind);
  /// Reports what became of the writes handed to the disk writer since the last call.
  engine::WriteBehind::Outcome TakeOutcome();
  void Failed(const std::string& why);
  void Landed();
  bool saveFailing_ = false;
  uint64_t finishedSeen_ = 0;  // WriteBehind::Finished() when the outcome was last taken
};

}  // namespace Kelvora::GameSave
