/*
 * Holds the save record's logic: the daily log, find-or-create access to keyed entries, and the
 * conversion between live maps and written lists. During play the maps are read and changed;
 * before writing they are copied into the lists, and after reading the lists are moved back into
 * maps. The described fields name the lists and not the maps, so a change to an entry reaches the
 * file only through that copy.
 */
#include "persistence/GameSave.h"

#include <ctime>

namespace Kelvora::GameSave {

KV_DESCRIBE_RECORD(UltraRewardClaimHistory, "Kelvora.GameSave.UltraRewardClaimHistory") {
  type.Field("isShopItem", &UltraRewardClaimHistory::isShopItem)
      .Field("shopCategoryName", &UltraRewardClaimHistory::shopCategoryName)
      .Field("shopItemId", &UltraRewardClaimHistory::shopItemId)
      .Field("customizeItemIndex", &UltraRewardClaimHistory::customizeItemIndex);
}

KV_DESCRIBE_RECORD(PlayerLog, "Kelvora.GameSave.PlayerLog") {
  type.Field("logDate", &PlayerLog::logDate)
      .Field("logTimes", &PlayerLog::logTimes)
      .Field("claimDate", &PlayerLog::claimDate)
      .Field("claimTimes", &PlayerLog::claimTimes)
      .Field("ultraRewardClaimHistories", &PlayerLog::ultraRewardClaimHistories);
}

KV_DESCRIBE_RECORD(UserPref, "Kelvora.GameSave.UserPref") { type.Field("key", &UserPref::key).Field("value", &UserPref::value); }

KV_DESCRIBE_RECORD(ItemSave, "Kelvora.GameSave.ItemSave") {
  type.Field("id", &ItemSave::id)
      .Field("active", &ItemSave::active)
      .Field("level", &ItemSave::level)
      .Field("unlocked", &ItemSave::unlocked)
      .Field("notable", &ItemSave::notable);
}

KV_DESCRIBE_RECORD(AchievementSave, "Kelvora.GameSave.AchievementSave") {
  type.Field("id", &AchievementSave::id)
      .Field("progress", &AchievementSave::progress)
      .Field("unlocks", &AchievementSave::unlocks)
      .Field("claims", &AchievementSave::claims);
}

KV_DESCRIBE_RECORD(GameSave, "Kelvora.GameSave.GameSave") {
  type.Field("_playerId", &GameSave::_playerId)
      .Field("_playerLog", &GameSave::_playerLog)
      .Field("prefs", &GameSave::prefs)
      .Field("items", &GameSave::items)
      .Field("achievements", &GameSave::achievements);
}

namespace {
// A function-local static is built on first use, so a source can be set from other static
// initializers without depending on their order.
std::function<std::string()>& TodaySource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

std::string PlayerLog::today() {
  if (auto& source = TodaySource()) return source();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

void PlayerLog::SetTodaySource(std::function<std::string()> source) { TodaySource() = std::move(source); }

// Counts a login when the stored date differs from today's. With logDate "2026-12-22" and today
// "2026-12-23", logTimes goes from 4 to 5 and a second call changes nothing. Only equality is
// tested, so a clock set back to another date counts too.
void PlayerLog::Log() {
  if (hasSigned()) return;
  logDate = today();
  ++logTimes;
}

void PlayerLog::Claim() {
  claimDate = today();
  ++claimTimes;
}

void PlayerLog::ClaimUltraRewardFromShop(const std::string& category, const std::string& index) {
  Claim();
  // The -1 marks the customization index as unused; a customization claim leaves the two shop
  // texts empty instead.
  ultraRewardClaimHistories.push_back(UltraRewardClaimHistory{true, category, index, -1});
}

void PlayerLog::ClaimUltraRewardFromCustomize(int index) {
  Claim();
  ultraRewardClaimHistories.push_back(UltraRewardClaimHistory{false, {}, {}, index});
}

// `value` matters only on creation: after a first call with 100, a later call with 0 still returns
// the existing entry. Dereferencing TryAdd's result is sound because it returns null only for a
// key already present, which Find has just ruled out.
UserPref& GameSave::GetUserPref(const std::string& key, float value) {
  if (UserPref* found = prefDictionary.Find(key)) return *found;
  return *prefDictionary.TryAdd(key, UserPref(key, value));
}

ItemSave& GameSave::GetItemSave(const std::string& id) {
  if (ItemSave* found = itemDictionary.Find(id)) return *found;
  return *itemDictionary.TryAdd(id, ItemSave(id));
}

AchievementSave& GameSave::GetAchievementSave(const std::string& id) {
  if (AchievementSave* found = achievementDictionary.Find(id)) return *found;
  return *achievementDictionary.TryAdd(id, AchievementSave(id));
}

namespace {
// Copied over the list of the last save: its entries and their texts' storage are reused.
template <class V>
void Mirror(const Dictionary<V>& map, std::vector<V>& out) {
  out.resize(map.size());
  size_t i = 0;
  for (const auto& [key, value] : map) out[i++] = value;
}

template <class V, class KeyOf>
Dictionary<V> Rebuild(std::vector<V>& list, const char* listName, KeyOf keyOf) {
  Dictionary<V> map;
  map.Reserve(list.size());
  for (V& entry : list) {
    // Copied, not referenced: the next statement moves the entry away, and the key is still needed
    // for the map and the error text.
    std::string key = keyOf(entry);
    if (!map.TryAdd(key, std::move(entry)))
      throw engine::ReadError(std::string(listName) + ": duplicate key \"" + key + "\"");
  }
  list.clear();
  return map;
}
}  // namespace

// Copies rather than moves, so the maps stay usable after a save. The lists follow the maps'
// insertion order, which keeps the entry order stable across a save and load.
void GameSave::LevelDataSerialize() {
  Mirror(prefDictionary, prefs);
  Mirror(itemDictionary, items);
  Mirror(achievementDictionary, achievements);
}

// Replaces all three maps, so references obtained earlier from GetUserPref, GetItemSave or
// GetAchievementSave do not survive this call.
void GameSave::LevelDataDeserialize() {
  // Built aside first: a failing list leaves the maps as they were.
  auto newPrefs = Rebuild(prefs, "prefs", [](const UserPref& p) -> const std::string& { return p.key; });
  auto newItems = Rebuild(items, "items", [](const ItemSave& i) -> const std::string& { return i.id; });
  auto newAchievements =
      Rebuild(achievements, "achievements", [](const AchievementSave& a) -> const std::string& { return a.id; });
  // Reached only when all three lists were free of duplicate keys; the maps are then replaced
  // together.
  prefDictionary = std::move(newPrefs);
  itemDictionary = std::move(newItems);
  achievementDictionary = std::move(newAchievements);
}

}  // namespace Kelvora::GameSave
