#pragma once
#include <deque>
#include <functional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/Describe.h"

namespace Kelvora::GameSave {

/// A map from text keys to entries that enumerates in the order the entries were added. Entries
/// are never removed, and a reference to one stays valid while the map lives.
template <class V>
class Dictionary {
 public:
  using Entry = std::pair<std::string, V>;

  Dictionary() = default;
  Dictionary(const Dictionary& other) : entries_(other.entries_) { Reindex(); }
  Dictionary& operator=(const Dictionary& other) {
    if (this != &other) {
      entries_ = other.entries_;
      Reindex();
    }
    return *this;
  }
  // A moved deque keeps its elements where they are, so the index stays valid.
  Dictionary(Dictionary&&) = default;
  Dictionary& operator=(Dictionary&&) = default;

  V* Find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(std::string_view key) const { return const_cast<Dictionary*>(this)->Find(key); }
  bool ContainsKey(std::string_view key) const { return index_.contains(key); }
  /// Adds a new entry; returns null when the key is already there (nothing is changed then).
  V* TryAdd(std::string key, V value) {
    // One look-up: the entry goes in first, so the index can view its key.
    Entry& e = entries_.emplace_back(std::move(key), std::move(value));
    if (!index_.try_emplace(e.first, entries_.size() - 1).second) {
      entries_.pop_back();
      return nullptr;
    }
    return &e.second;
  }
  void Reserve(size_t n) { index_.reserve(n); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  void Reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  // A deque keeps references (and the keys the index views) stable as it grows.
  std::deque<Entry> entries_;
  std::unordered_map<std::string_view, size_t> index_;
};

/// One claim of a special daily reward: a shop item, or a customization by index.
struct UltraRewardClaimHistory {
  KV_RECORD(UltraRewardClaimHistory)
  bool isShopItem = false;
  std::string shopCategoryName;
  std::string shopItemId;
  int customizeItemIndex = -1;
};

/// The daily log: logins counted once per date, daily-reward claims.
class PlayerLog {
  KV_RECORD(PlayerLog)
 public:
  std::string logDate;
  int logTimes = 0;
  std::string claimDate;
  int claimTimes = 0;
  std::vector<UltraRewardClaimHistory> ultraRewardClaimHistories;

  /// The local date as a stable short text ("2026-12-23"); only ever compared with texts it made.
  static std::string today();
  /// Replaces the clock behind `today` (tests); an empty function restores the local date.
  static void SetTodaySource(std::function<std::string()> source);

  bool hasClaimed() const { return today() == claimDate; }
  /// Counts today's login once.
  void Log();
  /// Records a daily-reward claim (the caller has checked hasClaimed).
  void Claim();
  void ClaimUltraRewardFromShop(const std::string& category, const std::string& index);
  void ClaimUltraRewardFromCustomize(int index);

 private:
  bool hasSigned() const { return today() == logDate; }
};

/// A keyed float of the save: level results, currency balances.
struct UserPref {
  KV_RECORD(UserPref)
  std::string key;
  float value = 0;
  UserPref() = default;
  UserPref(std::string k, float v) : key(std::move(k)), value(v) {}
};

/// The saved state of a shop item.
struct ItemSave {
  KV_RECORD(ItemSave)
  std::string id;
  bool active = false;
  int level = 1;
  bool unlocked = false;
  bool notable = true;
  ItemSave() = default;
  explicit ItemSave(std::string itemId) : id(std::move(itemId)) {}
};

/// Counters of one achievement.
struct AchievementSave {
  KV_RECORD(AchievementSave)
  std::string id;
  int progress = 0;
  int unlocks = 0;
  int claims = 0;
  AchievementSave() = default;
  explicit AchievementSave(std::string achievementId) : id(std::move(achievementId)) {}
};

/// Everything the player keeps between runs. The maps are the live data; the lists are their
/// written form, filled just before writing and emptied just after reading.
class GameSave {
  KV_RECORD(GameSave)
 public:
  // Written fields, in this order.
  std::string _playerId;
  PlayerLog _playerLog;
  std::vector<UserPref> prefs;
  std::vector<ItemSave> items;
  std::vector<AchievementSave> achievements;

  Dictionary<UserPref> prefDictionary;
  Dictionary<ItemSave> itemDictionary;
  Dictionary<AchievementSave> achievementDictionary;

  const std::string& playerId() const { return _playerId; }
  void SetPlayerId(std::string id) { _playerId = std::move(id); }
  PlayerLog& playerLog() { return _playerLog; }
  void SetPlayerLog(PlayerLog log) { _playerLog = std::move(log); }
  PlayerLog& GetPlayerLog() { return _playerLog; }

  /// The entry under `key`; made with `value` as its starting value when there is none.
  UserPref& GetUserPref(const std::string& key, float value);
  /// The entry under `key`, or none; never makes one.
  const UserPref* FindUserPref(const std::string& key) { return prefDictionary.Find(key); }
  /// The entry for `id`; made with the initial values when there is none.
  ItemSave& GetItemSave(const std::string& id);
  AchievementSave& GetAchievementSave(const std::string& id);

  // Run by the JSON serializer.
  void OnBeforeSerialize() { LevelDataSerialize(); }
  /// Throws engine::ReadError when a list holds a key twice.
  void OnAfterDeserialize() { LevelDataDeserialize(); }

 private:
  void LevelDataSerialize();
  void LevelDataDeserialize();
};

}  // namespace Kelvora::GameSave
