/*
 * Exercises the save record in memory and as JSON text, without touching a save file. Keyed
 * lookups create an entry on first use and afterwards return a reference to that same entry, so
 * the tests write through these references and read back through later lookups or the
 * dictionaries. RoundTrip passes a record through ToJson and FromJson, which shows what a reload
 * would see. The daily log takes its date from one static source, so a test that uses the log
 * creates a Today before the first call to it.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "persistence/GameSave.h"

using namespace Kelvora::GameSave;

namespace {
// A settable date for the daily log.
struct Today {
  std::string date = "2026-01-01";
  // The lambda reads the member at each call, so assigning to date moves the log to another day at
  // once. It captures this, so the object has to stay where it was built.
  Today() { PlayerLog::SetTodaySource([this] { return date; }); }
  // Clears the static source, which would otherwise keep a pointer to a destroyed object for later
  // tests.
  ~Today() { PlayerLog::SetTodaySource(nullptr); }
};

GameSave RoundTrip(GameSave& save) { return engine::FromJson<GameSave>(engine::ToJson(save)); }

// Reads the key stored inside each entry rather than the map's own key, in iteration order, so a
// comparison checks both the order and that entries know their key.
std::vector<std::string> PrefKeys(const GameSave& s) {
  std::vector<std::string> keys;
  for (auto& [key, pref] : s.prefDictionary) keys.push_back(pref.key);
  return keys;
}
}  // namespace

TEST(GameSave, EntriesKeepTheirFirstValue) {
  GameSave save;
  EXPECT_EQ(save.GetUserPref("a", 5).value, 5.f);
  // The second argument is only a starting value for a new key: 5 sticks, and the 9 here is
  // ignored.
  EXPECT_EQ(save.GetUserPref("a", 9).value, 5.f);
  save.GetUserPref("a", 9).value += 1;
  EXPECT_EQ(save.GetUserPref("a", 0).value, 6.f);
  ItemSave& item = save.GetItemSave("hat");
  EXPECT_EQ(item.id, "hat");
  EXPECT_FALSE(item.active);
  EXPECT_EQ(item.level, 1);
  EXPECT_FALSE(item.unlocked);
  EXPECT_TRUE(item.notable);
  item.unlocked = true;
  EXPECT_TRUE(save.GetItemSave("hat").unlocked);
  AchievementSave& a = save.GetAchievementSave("win");
  EXPECT_EQ(a.id, "win");
  EXPECT_EQ(a.progress + a.unlocks + a.claims, 0);
  // References stay valid as the maps grow.
  UserPref* first = &save.GetUserPref("a", 0);
  // A thousand insertions would move the entries of a container that relocates them when it grows;
  // the address comparison below would then fail.
  for (int i = 0; i < 1000; ++i) save.GetUserPref("k" + std::to_string(i), static_cast<float>(i));
  EXPECT_EQ(first, &save.GetUserPref("a", 0));
}

TEST(GameSave, WritesTheExpectedJson) {
  Today today;
  GameSave save;
  save.SetPlayerId("p1");
  save.GetPlayerLog().Log();
  // One call does the whole claim: it sets claimDate, raises claimTimes to 1 and adds a history
  // entry whose customizeItemIndex stays -1.
  save.GetPlayerLog().ClaimUltraRewardFromShop("hats", "3");
  save.GetUserPref("level-0-1", 1.5f);
  // 0.1f has no exact binary form. Widened to double it would print as 0.10000000149..., so the
  // expected 0.1 requires the short float form.
  save.GetUserPref("currency-0", 0.1f);
  save.GetItemSave("hat");
  save.GetAchievementSave("win").progress = 2;
  // Comparing the whole string pins the member order and the absence of white space as well as the
  // values.
  EXPECT_EQ(engine::ToJson(save),
            R"({"_playerId":"p1","_playerLog":{"logDate":"2026-01-01","logTimes":1,"claimDate":"2026-01-01","claimTimes":1,)"
            R"("ultraRewardClaimHistories":[{"isShopItem":true,"shopCategoryName":"hats","shopItemId":"3","customizeItemIndex":-1}]},)"
            R"("prefs":[{"key":"level-0-1","value":1.5},{"key":"currency-0","value":0.1}],)"
            R"("items":[{"id":"hat","active":false,"level":1,"unlocked":false,"notable":true}],)"
            R"("achievements":[{"id":"win","progress":2,"unlocks":0,"claims":0}]})");
  // An untouched record still writes each member, with empty lists as [] rather than leaving them
  // out.
  EXPECT_EQ(engine::ToJson(GameSave{}),
            R"({"_playerId":"","_playerLog":{"logDate":"","logTimes":0,"claimDate":"","claimTimes":0,)"
            R"("ultraRewardClaimHistories":[]},"prefs":[],"items":[],"achievements":[]})");
}

TEST(GameSave, MapOrderSurvivesASaveAndALoadNewEntriesAfter) {
  GameSave save;
  // Deliberately unsorted: a map ordered by key would give a, level--1-2, m, z and fail the
  // comparison.
  for (const char* k : {"z", "a", "m", "level--1-2"}) save.GetUserPref(k, 1);
  save.GetItemSave("second");
  save.GetItemSave("first");
  GameSave back = RoundTrip(save);
  // The lists are the file's form of the entries. After a load the entries live in the
  // dictionaries and the lists are empty.
  EXPECT_TRUE(back.prefs.empty());
  EXPECT_TRUE(back.items.empty());
  EXPECT_TRUE(back.achievements.empty());
  back.GetUserPref("b", 2);
  EXPECT_EQ(PrefKeys(back), (std::vector<std::string>{"z", "a", "m", "level--1-2", "b"}));
  EXPECT_EQ(back.itemDictionary.begin()->first, "second");
  // Written again: the file's order, then the new entry.
  GameSave again = RoundTrip(back);
  EXPECT_EQ(PrefKeys(again), (std::vector<std::string>{"z", "a", "m", "level--1-2", "b"}));
}

TEST(GameSave, DailyLogCountsDaysOnceAndClaimsEveryTime) {
  Today today;
  PlayerLog log;
  log.Log();
  log.Log();
  // The second Log on the same date changes nothing, while both Claim calls below are counted.
  EXPECT_EQ(log.logTimes, 1);
  EXPECT_EQ(log.logDate, "2026-01-01");
  EXPECT_FALSE(log.hasClaimed());
  log.Claim();
  log.Claim();
  EXPECT_EQ(log.claimTimes, 2);
  EXPECT_TRUE(log.hasClaimed());
  today.date = "2026-01-02";  // a new day, or a changed date format
  EXPECT_FALSE(log.hasClaimed());
  log.Log();
  EXPECT_EQ(log.logTimes, 2);
  log.ClaimUltraRewardFromCustomize(4);
  // Claims of either kind share one counter, so 2 becomes 3. The two plain claims left no history,
  // hence the single entry below.
  EXPECT_EQ(log.claimTimes, 3);
  ASSERT_EQ(log.ultraRewardClaimHistories.size(), 1u);
  EXPECT_FALSE(log.ultraRewardClaimHistories[0].isShopItem);
  EXPECT_EQ(log.ultraRewardClaimHistories[0].customizeItemIndex, 4);
  EXPECT_TRUE(log.ultraRewardClaimHistories[0].shopItemId.empty());
}

TEST(GameSave, ReadingCases) {
  struct Case {
    const char* name;
    const char* text;
    // The record is passed as mutable because the lookups used in the checks may create entries.
    std::function<void(GameSave&)> check;
  };
  const Case cases[] = {
      {"no history, no achievements", R"({"_playerId":"x","_playerLog":{"logTimes":3},"prefs":[{"key":"a","value":2}]})",
       [](GameSave& s) {
         EXPECT_EQ(s.playerId(), "x");
         EXPECT_EQ(s.playerLog().logTimes, 3);
         EXPECT_TRUE(s.playerLog().ultraRewardClaimHistories.empty());
         EXPECT_TRUE(s.achievementDictionary.empty());
         // The fallback 0 differs from the stored 2, so getting 2 proves that the entry came from
         // the text.
         EXPECT_EQ(s.GetUserPref("a", 0).value, 2.f);
       }},
      {"unknown keys ignored", R"({"_playerId":"y","coins":5,"items":[{"id":"i","level":3,"color":"red"}]})",
       [](GameSave& s) {
         EXPECT_EQ(s.playerId(), "y");
         EXPECT_EQ(s.GetItemSave("i").level, 3);
         // The text has no such member, so the default of a new item remains.
         EXPECT_TRUE(s.GetItemSave("i").notable);
       }},
      {"empty object", "{}", [](GameSave& s) { EXPECT_TRUE(s.prefDictionary.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSave s = engine::FromJson<GameSave>(c.text);
    c.check(s);
  }
}

TEST(GameSave, AValueThatIsNotFiniteDoesNotMakeTheSaveUnreadable) {
  GameSave save;
  save.GetUserPref("broken", std::numeric_limits<float>::infinity());
  save.GetUserPref("fine", 2);
  GameSave back = RoundTrip(save);
  // JSON has no number for infinity, so the value comes back as NaN. The entry itself survives,
  // otherwise the fallback 0 would be returned. NaN is unequal to itself, hence isnan.
  EXPECT_TRUE(std::isnan(back.GetUserPref("broken", 0).value));
  EXPECT_EQ(back.GetUserPref("fine", 0).value, 2.f);
}

TEST(GameSave, DuplicateKeysMakeTheLoadFail) {
  for (const char* text : {R"({"prefs":[{"key":"a","value":1},{"key":"a","value":2}]})",
                           R"({"items":[{"id":"i"},{"id":"i"}]})", R"({"achievements":[{"id":"w"},{"id":"w"}]})"}) {
    try {
      engine::FromJson<GameSave>(text, "kelvora.sav");
      ADD_FAILURE() << "loaded " << text;
    } catch (const engine::JsonError& e) {
      // The message is checked too, so that a JsonError with another cause does not pass for this
      // one.
      EXPECT_NE(std::string(e.what()).find("duplicate key"), std::string::npos) << e.what();
    }
  }
}
