/*
 * Checks how a language is chosen, how its table is loaded and how the text reaches labels, then
 * compares the shipped tables. Make prepares a manager on an inactive object; activating it and
 * running a frame loads one of two small in-memory tables, after which readiness, font and lookups
 * can be read. The label tests hang such a manager below a KelvoManager object, through which
 * labels and language-dependent objects reach it. The last test needs no world: it reads both JSON
 * files from disk and compares their keys and placeholders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/Constants.h"
#include "core/KelvoManager.h"
#include "engine/base/Format.h"
#include "engine/json/Json.h"
#include "engine/platform/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/World.h"
#include "engine/ui/Text.h"
#include "localization/LocalizationData.h"
#include "localization/LocalizationManager.h"
#include "localization/LocalizedObject.h"
#include "localization/LocalizedText.h"

namespace {

using namespace Kelvora::Localization;
using Language = LocalizationManager::Language;
using engine::GameObject;
using engine::SystemLanguage;

// The name matters beyond identification: a parse error quotes it, as the broken-table cases check
// with "en".
std::shared_ptr<engine::TextAsset> Table(const std::string& name, const std::string& text) {
  return std::make_shared<engine::TextAsset>(engine::TextAsset{name, text});
}

// Each call makes a separate font, so comparing the shared pointers is enough to tell which one
// the manager returned.
std::shared_ptr<engine::Font> FontNamed(const char* name) {
  auto f = std::make_shared<engine::Font>();
  f->name = name;
  return f;
}

class LocalizationTest : public ::testing::Test {
 protected:
  // A manager on an inactive object, so that its fields are set before it wakes.
  LocalizationManager* Make(Language language, engine::Transform* parent = nullptr) {
    auto* go = GameObject::Create("Localization", parent);
    go->SetActive(false);
    auto* m = go->AddComponent<LocalizationManager>();
    m->defaultyLanguage = language;
    m->localizationChineseSimplified = chinese;
    m->localizationOthers = english;
    m->fontChinese = fontChinese;
    m->fontOthers = fontOthers;
    return m;
  }
  engine::testing::World world;
  // Both tables have the same keys with different values, so the text that comes back tells which
  // table was loaded.
  std::shared_ptr<engine::TextAsset> chinese =
      Table("zh", R"({"items":[{"key":"HELLO","value":"你好"},{"key":"LEVEL","value":"第{0}关"}]})");
  std::shared_ptr<engine::TextAsset> english =
      Table("en", R"({"items":[{"key":"HELLO","value":"Hello"},{"key":"LEVEL","value":"Level {0}"}]})");
  std::shared_ptr<engine::Font> fontChinese = FontNamed("CJK");
  std::shared_ptr<engine::Font> fontOthers = FontNamed("Latin");
};

TEST_F(LocalizationTest, TheLanguageFollowsTheSettingThenTheDevice) {
  struct Case {
    Language setting;
    SystemLanguage device;
    bool chinese;
  };
  // With NONE the device decides, and only ChineseSimplified selects Chinese; ChineseTraditional
  // and plain Chinese fall to the other table. An explicit setting wins over the device in both
  // directions.
  const Case cases[] = {
      {Language::NONE, SystemLanguage::ChineseSimplified, true},
      {Language::NONE, SystemLanguage::ChineseTraditional, false},
      {Language::NONE, SystemLanguage::Chinese, false},
      {Language::NONE, SystemLanguage::English, false},
      {Language::NONE, SystemLanguage::Japanese, false},
      {Language::NONE, SystemLanguage::Unknown, false},
      {Language::ENGLISH, SystemLanguage::ChineseSimplified, false},
      {Language::CHINESE, SystemLanguage::English, true},
      {Language::CHINESE, SystemLanguage::ChineseTraditional, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "setting " << static_cast<int>(c.setting) << ", device "
                                      << engine::ToString(c.device));
    // Must come before the manager is activated, since the table is picked when it starts.
    engine::Device::SetLanguage(c.device);
    auto* m = Make(c.setting);
    EXPECT_EQ(m->GetLocalizedValue("HELLO"), "HELLO");  // not ready before its first frame
    m->gameObject()->SetActive(true);
    world.RunFrames(1);
    ASSERT_TRUE(m->isReady());
    EXPECT_EQ(m->isChinese(), c.chinese);
    EXPECT_EQ(m->font(), c.chinese ? fontChinese : fontOthers);
    EXPECT_EQ(m->GetLocalizedValue("HELLO"), c.chinese ? "你好" : "Hello");
    // Removes this case's manager, so that the next case does not run beside it.
    engine::Destroy(m->gameObject());
  }
}

TEST_F(LocalizationTest, TheLanguageIsChosenOnceButTheTestReadsTheDeviceEachTime) {
  engine::Device::SetLanguage(SystemLanguage::ChineseSimplified);
  auto* m = Make(Language::NONE);
  m->gameObject()->SetActive(true);
  world.RunFrames(1);
  // The change comes after the table was loaded. isChinese and font ask the device again and turn
  // to the Latin side, while the lookup still answers from the Chinese table.
  engine::Device::SetLanguage(SystemLanguage::English);
  EXPECT_FALSE(m->isChinese());
  EXPECT_EQ(m->font(), fontOthers);
  EXPECT_EQ(m->GetLocalizedValue("HELLO"), "你好");
}

TEST_F(LocalizationTest, MissingKeysAndMissingTablesShowTheKey) {
  auto* m = Make(Language::ENGLISH);
  m->gameObject()->SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(m->GetLocalizedValue("NOPE"), "NOPE");
  // The lookup returns the raw "Level {0}"; filling in the number is left to the caller through
  // Format.
  EXPECT_EQ(engine::Format(m->GetLocalizedValue("LEVEL"), 3), "Level 3");

  auto* none = Make(Language::ENGLISH);
  // A missing table is a quiet case: the manager stays not ready and echoes keys, but logs no
  // error, unlike a table that fails to parse.
  none->localizationOthers = nullptr;
  none->gameObject()->SetActive(true);
  world.RunFrames(1);
  EXPECT_FALSE(none->isReady());
  EXPECT_EQ(none->GetLocalizedValue("HELLO"), "HELLO");
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST_F(LocalizationTest, ABrokenTableLeavesTheManagerNotReady) {
  // Each pair is a table and a piece of the error it must log. In turn they hold a repeated key,
  // JSON cut off before its end, an object without "items", and a number where the value should be
  // text.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"items":[{"key":"HELLO","value":"a"},{"key":"BYE","value":"b"},{"key":"HELLO","value":"c"}]})",
       "the key \"HELLO\" is there twice"},
      {R"({"items":[{"key":"HELLO","value":"a"})", "localization table \"en\""},
      {R"({"entries":[]})", "expected {\"items\""},
      {R"({"items":[{"key":"HELLO","value":7}]})", "value"},
  };
  for (const auto& [text, what] : cases) {
    SCOPED_TRACE(text);
    // Clearing here makes the count of 1 below belong to this case alone.
    world.ClearLog();
    auto* m = Make(Language::ENGLISH);
    m->localizationOthers = Table("en", text);
    m->gameObject()->SetActive(true);
    world.RunFrames(1);
    EXPECT_FALSE(m->isReady());
    // The first two tables do contain a value "a" for HELLO, yet the key comes back, so nothing
    // read before the error is kept.
    EXPECT_EQ(m->GetLocalizedValue("HELLO"), "HELLO");
    EXPECT_EQ(world.CountLog(engine::LogLevel::Error, what), 1);
  }
}

// Records the label's text at the late update of each frame, before the end-of-frame routines.
class LateProbe : public engine::Component {
 public:
  // Must be set before the first frame runs, because OnLateUpdate uses it without a null check.
  engine::ui::Text* label = nullptr;
  std::vector<std::string> seen;
  void OnLateUpdate() override { seen.push_back(label->text); }
};

class LocalizedTextTest : public LocalizationTest {
 protected:
  // The central manager with the localization manager below it, still disabled.
  LocalizationManager* MakeCentral() {
    auto* central = GameObject::Create("KelvoManager");
    central->AddComponent<Kelvora::Manager::KelvoManager>();
    auto* m = Make(Language::ENGLISH, central->transform());
    // Disabled before its object is activated, so it does not start and load its table until a
    // test enables it. Until then labels see a manager that exists but is not ready.
    m->SetEnabled(false);
    m->gameObject()->SetActive(true);
    return m;
  }
  // Returns null when withText is false; the LocalizedText is still added, which gives a component
  // with no label to write to.
  engine::ui::Text* Label(const std::string& key, bool withText = true) {
    auto* go = GameObject::Create("Label", nullptr, true);
    engine::ui::Text* text = nullptr;
    if (withText) {
      text = go->AddComponent<engine::ui::Text>();
      // A marker that is in neither table, so finding it later proves that the component has not
      // written to the label.
      text->text = "authored";
    }
    // The object is already active when the component is added, so the key has to be read later
    // than its waking for this assignment to count.
    go->AddComponent<LocalizedText>()->key = key;
    return text;
  }
};

TEST_F(LocalizedTextTest, WaitsForTheManagerAndFillsAtTheEndOfThatFrame) {
  auto* m = MakeCentral();
  auto* label = Label("HELLO");
  auto* probe = label->gameObject()->AddComponent<LateProbe>();
  probe->label = label;
  world.RunFrames(2);
  // The central accessor returns the manager even while it is disabled, so the label is held back
  // by readiness and not by a failed search.
  ASSERT_EQ(Kelvora::Manager::KelvoManager::localizationManager(), m);
  EXPECT_EQ(label->text, "authored");
  m->SetEnabled(true);  // starts, and so becomes ready, in the next frame
  // Drops the records of the two waiting frames, leaving exactly one entry for the frame in which
  // the manager becomes ready.
  probe->seen.clear();
  world.RunFrames(1);
  ASSERT_TRUE(m->isReady());
  // Late update still saw the old text while the label is filled once the frame is over, so the
  // write falls between the two, within the same frame.
  EXPECT_EQ(probe->seen, std::vector<std::string>{"authored"});
  EXPECT_EQ(label->text, "Hello");
  EXPECT_EQ(label->font, nullptr);  // the font is not touched
}

TEST_F(LocalizedTextTest, LeavesTheLabelWhenThereIsNothingToShow) {
  MakeCentral()->SetEnabled(true);
  auto* empty = Label("");
  // An unknown key does replace the authored text, because the lookup answers with the key itself.
  auto* missing = Label("NOT_IN_TABLE");
  Label("HELLO", false);  // no label at all: nothing happens
  world.RunFrames(2);
  EXPECT_EQ(empty->text, "authored");
  EXPECT_EQ(missing->text, "NOT_IN_TABLE");
}

TEST_F(LocalizedTextTest, WithoutALocalizationManagerTheLabelKeepsItsText) {
  // No central object is created here, so the label has no manager to find and must get through
  // both frames without one.
  auto* label = Label("HELLO");
  world.RunFrames(2);
  EXPECT_EQ(label->text, "authored");
}

TEST_F(LocalizedTextTest, ALocalizedObjectShowsTheChildOfTheLanguage) {
  for (Language language : {Language::CHINESE, Language::ENGLISH}) {
    SCOPED_TRACE(static_cast<int>(language));
    auto* central = GameObject::Create("KelvoManager");
    central->AddComponent<Kelvora::Manager::KelvoManager>();
    // The manager is activated before the masked object, so that the language can be known when
    // the object picks its child.
    Make(language, central->transform())->gameObject()->SetActive(true);
    auto* go = GameObject::Create("Mask");
    go->SetActive(false);
    auto* o = go->AddComponent<LocalizedObject>();
    o->enObject = GameObject::Create("en", go->transform());
    o->cnObject = GameObject::Create("cn", go->transform());
    // The cn child must therefore flip in both turns. The en child starts active, so it has to
    // change only in the Chinese turn.
    o->cnObject->SetActive(language != Language::CHINESE);  // authored the wrong way round
    go->SetActive(true);
    world.RunFrames(1);
    EXPECT_EQ(o->cnObject->activeSelf(), language == Language::CHINESE);
    EXPECT_EQ(o->enObject->activeSelf(), language != Language::CHINESE);
    engine::Destroy(central);
    engine::Destroy(go);
    // Gives the destroyed objects a frame to go before the next turn creates others with the same
    // names.
    world.RunFrames(1);
  }
}

// The shipped tables: the same keys in both, every key the framework looks up, and the same
// placeholders in both languages.
TEST(ShippedTables, HoldTheSameKeysAndPlaceholders) {
  auto load = [](const char* name) {
    std::ifstream in(std::string(KELVORA_SOURCE_DIR) + "/content/settings/localization/" + name + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto data = engine::FromJson<LocalizationData>(ss.str(), name);
    std::map<std::string, std::string> table;
    // emplace keeps the first entry and reports false for a repeated key, so a duplicate in a file
    // fails here instead of vanishing into the map.
    for (auto& item : data.items) EXPECT_TRUE(table.emplace(item.key, item.value).second) << name << ": " << item.key;
    return table;
  };
  auto placeholders = [](const std::string& text) {
    std::set<std::string> out;
    // Captures only the number and skips an optional format part, so "{0:N2}" counts as 0. The
    // result is a set, which lets a translation reorder or repeat its placeholders.
    static const std::regex re(R"(\{(\d+)(:[^}]*)?\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
      out.insert((*it)[1]);
    return out;
  };
  auto zh = load("ChineseSimplified");
  auto en = load("English");
  ASSERT_FALSE(en.empty());
  for (auto& [key, value] : en) {
    SCOPED_TRACE(key);
    // Must stop the test before zh[key] is used, since indexing a map inserts a missing key and
    // would spoil the size comparison below.
    ASSERT_TRUE(zh.count(key));
    EXPECT_EQ(placeholders(value), placeholders(zh[key]));
    EXPECT_FALSE(value.empty());
  }
  // The loop showed that each English key is in the Chinese table, so equal sizes leave no room
  // for extra Chinese keys.
  EXPECT_EQ(zh.size(), en.size());

  using Kelvora::Manager::Constants;
  // Pairs each key with the exact argument numbers its text may use; an empty set means that the
  // text takes none. Checking English is enough, as the loop above has matched the placeholders of
  // both languages.
  const std::pair<std::string, std::set<std::string>> required[] = {
      {Constants::LOCALIZATION_KEY_LEVEL_LABEL, {"0", "1"}},
      {Constants::LOCALIZATION_KEY_LEVEL_LABEL_WITHOUT_CATEGORY, {"0"}},
      {Constants::LOCALIZATION_KEY_NO_VIDEO, {}},
      {Constants::LOCALIZATION_KEY_VIDEO_NOT_FINISH, {}},
      {Constants::LOCALIZATION_KEY_NOT_ENOUGH_COIN, {}},
      {Constants::LOCALIZATION_KEY_ALL_ITEM_UNLOCKED, {}},
      {"ACTIVATE", {}},
      {"ACTIVATED", {}},
      {"UNLOCK", {}},
      {"UPGRADE", {}},
      {"ITEM_LEVEL", {"0"}},
  };
  for (const auto& [key, expected] : required) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(en.count(key));
    EXPECT_EQ(placeholders(en[key]), expected);
  }
  // Fixes the argument order as well: the first number fills {0} and the second {1}, in both
  // languages.
  EXPECT_EQ(engine::Format(en[Constants::LOCALIZATION_KEY_LEVEL_LABEL], 1, 5), "Level 1-5");
  EXPECT_EQ(engine::Format(zh[Constants::LOCALIZATION_KEY_LEVEL_LABEL], 1, 5), "第1-5关");
}

}  // namespace
