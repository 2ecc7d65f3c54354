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
  /// Raised after every successful SaveData.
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

  /// Writes the record, then raises OnDataSaved. A failing write throws before the raise and
  /// leaves the previous file in place.
  void SaveData();
  /// SaveData for a caller that moves on whether or not the write succeeds (a won level, the
  /// last save): a failure is logged, once until a save works again, and the record stays in
  /// memory, so the next save that works writes everything. Returns whether it wrote.
  bool SaveDataOrKeep();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  GameSave& Record();
  bool saveFailing_ = false;
};

}  // namespace Kelvora::GameSave
