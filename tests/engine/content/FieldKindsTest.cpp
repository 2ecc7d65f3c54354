// Every kind of field content can set, and every shape of operation a type can offer by name.
#include <array>
#include <functional>

#include "ContentFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Color.h"

namespace content_test {

/// One field of each kind not covered by Holder.
struct Kinds : engine::Component {
  KV_COMPONENT(Kinds)
 public:
  bool flag = false;
  float speed = 0;
  double precise = 0;
  // A narrow type, so the range check has a near limit: 255 fits and 256 is reported.
  unsigned char small = 0;
  Mode mode = Mode::Idle;
  glm::vec2 size{0.f};
  glm::vec4 rect{0.f};
  // Alpha starts at 0, so a colour given as three numbers shows whether the missing alpha was
  // filled in with 1.
  engine::Color tint{0, 0, 0, 0};
  std::vector<std::string> words;
  std::array<int, 3> triple{};
  std::vector<Stats> stats;
  std::shared_ptr<engine::AudioClip> clip;
  std::shared_ptr<engine::Font> font;
  std::shared_ptr<engine::TextAsset> text;
  std::vector<std::shared_ptr<engine::Sprite>> sprites;

  int level() const { return level_; }
  // Takes a const reference while the getter returns a plain int, so the property has to accept a
  // pair whose types are not spelled the same.
  void SetLevel(const int& v) {
    level_ = v;
    // Counted so a test can tell that the value went through the setter, and that it did so once.
    ++levelSets;
  }
  int levelSets = 0;

  // Operation shapes beyond void members of the type itself.
  mutable std::vector<std::string> calls;
  // Returns a value, which covers an operation whose result is not used when it is called by name.
  bool Toggle() {
    calls.push_back("Toggle");
    return true;
  }
  // A const member; `calls` is mutable so that it can still be logged from here.
  void Peek() const { calls.push_back("Peek"); }
  int Count(int n) {
    calls.push_back("Count " + std::to_string(n));
    return n;
  }
  // Takes a component where Hold takes an object. Both log the object's name, so the tests can
  // compare what either received; a null argument is logged as "none".
  void Aim(Target* t) { calls.push_back(std::string("Aim ") + (t ? t->gameObject()->name() : "none")); }
  void Hold(engine::GameObject* go) { calls.push_back(std::string("Hold ") + (go ? go->name() : "none")); }

 private:
  int level_ = 1;
};

// Ties the names used in JSON to the members. The names are what the test cases below spell out,
// so a renamed string here breaks their content even though the code still compiles.
KV_DESCRIBE(Kinds, "ContentTest.Kinds", engine::Component) {
  type.Field("flag", &Kinds::flag).Field("speed", &Kinds::speed).Field("precise", &Kinds::precise);
  type.Field("small", &Kinds::small).Field("mode", &Kinds::mode).Field("size", &Kinds::size).Field("rect", &Kinds::rect);
  type.Field("tint", &Kinds::tint).Field("words", &Kinds::words).Field("triple", &Kinds::triple).Field("stats", &Kinds::stats);
  type.Field("clip", &Kinds::clip).Field("font", &Kinds::font).Field("text", &Kinds::text).Field("sprites", &Kinds::sprites);
  // Registered with getter and setter instead of a member pointer, because level_ is private and a
  // write must pass through SetLevel.
  type.Property("level", &Kinds::level, &Kinds::SetLevel);
  type.Op("Toggle", &Kinds::Toggle).Op("Peek", &Kinds::Peek).Op("Count", &Kinds::Count);
  type.Op("Aim", &Kinds::Aim).Op("Hold", &Kinds::Hold);
}

namespace {

using engine::GameObject;
using Calls = std::vector<std::string>;

// One row of the table test: the JSON text of the component's "fields" object, and the checks to
// run on the component made from it.
struct KindCase {
  const char* fields;
  std::function<void(const Kinds&)> expect;
};

class FieldKindsTest : public ContentTest {
 protected:
  // Puts the assets in place before any template is parsed. Content then names them without folder
  // or extension: "beep" finds audio/beep.wav and "intro" finds text/intro.txt, while "Latin" is
  // the key in fonts.json. The font path must exist on the machine that runs the tests.
  void SetUp() override {
    Write("fonts.json", R"({"Latin": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})");
    Write("text/intro.txt", "Once");
    // These four values are the 4 that the clip test reads back from samples().
    auto wav = engine::EncodeWav16({0.f, 0.5f, -0.5f, 0.f}, 1, 8000);
    Write("audio/beep.wav", std::string(wav.begin(), wav.end()));
  }
  /// Copies a one-object template whose Kinds component has `fields`; the problems go to `problems`.
  Kinds* Make(const std::string& fields, std::vector<engine::Problem>& problems) {
    // Stays null when no object was made, so callers assert the result before using it.
    Kinds* out = nullptr;
    problems = Problems([&] {
      // Parsing and instantiating both happen inside Problems, so a report from either step is
      // caught. The text is spliced in whole: {"flag": true} ends up as "fields": {"flag": true}.
      // The path given as the second argument is just the name that reports carry; no such file is
      // written.
      auto t = engine::Template::Parse(engine::Json::parse(R"({"name": "K", "components": [{"type": "ContentTest.Kinds", "fields": )" +
                                                           fields + "}]}"),
                                       "templates/K.json");
      if (GameObject* go = t->Instantiate()) out = go->GetComponent<Kinds>();
    });
    return out;
  }
};

TEST_F(FieldKindsTest, EachKindOfFieldReadsFromContent) {
  // The rows do not affect one another, since a new component is made for each. Expected values
  // differ from the member defaults, so a field that was not read shows up.
  const KindCase cases[] = {
      {R"({"flag": true})", [](const Kinds& k) { EXPECT_TRUE(k.flag); }},
      {R"({"speed": 2.5, "precise": 0.125})",
       [](const Kinds& k) {
         EXPECT_FLOAT_EQ(k.speed, 2.5f);
         EXPECT_DOUBLE_EQ(k.precise, 0.125);
       }},
      {R"({"speed": 3})", [](const Kinds& k) { EXPECT_FLOAT_EQ(k.speed, 3.f); }},  // an integer is a number too
      {R"({"small": 255})", [](const Kinds& k) { EXPECT_EQ(k.small, 255); }},
      {R"({"mode": "Jump"})", [](const Kinds& k) { EXPECT_EQ(k.mode, Mode::Jump); }},
      {R"({"mode": 1})", [](const Kinds& k) { EXPECT_EQ(k.mode, Mode::Run); }},
      {R"({"size": [3, 4], "rect": {"x": 1, "w": 9}})",
       [](const Kinds& k) {
         EXPECT_EQ(k.size, glm::vec2(3, 4));
         // Only x and w are given; y and z keep the 0 they started with.
         EXPECT_EQ(k.rect, glm::vec4(1, 0, 0, 9));
       }},
      {R"({"tint": [1, 0.5, 0]})", [](const Kinds& k) { EXPECT_EQ(k.tint, (engine::Color{1, 0.5f, 0, 1})); }},
      {R"({"tint": "#FF000080"})",
       [](const Kinds& k) {
         EXPECT_FLOAT_EQ(k.tint.r, 1.f);
         // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
         EXPECT_NEAR(k.tint.a, 128 / 255.f, 1e-6);
       }},
      {R"({"tint": {"g": 1, "a": 1}})", [](const Kinds& k) { EXPECT_EQ(k.tint, (engine::Color{0, 1, 0, 1})); }},
      {R"({"words": ["a", "b"], "triple": [1, 2, 3]})",
       [](const Kinds& k) {
         EXPECT_EQ(k.words, (std::vector<std::string>{"a", "b"}));
         EXPECT_EQ(k.triple, (std::array<int, 3>{1, 2, 3}));
       }},
      {R"({"stats": [{"power": 4}, {}]})",
       [](const Kinds& k) {
         // An ASSERT here leaves just this lambda, which is enough to protect the indexing below;
         // the loop over the cases goes on.
         ASSERT_EQ(k.stats.size(), 2u);
         EXPECT_EQ(k.stats[0].power, 4);
         EXPECT_EQ(k.stats[1].power, 1);  // a missing key keeps the default
       }},
      {R"({"clip": "beep", "font": "Latin", "text": "intro", "sprites": ["White", ""]})",
       [](const Kinds& k) {
         ASSERT_TRUE(k.clip);
         EXPECT_EQ(k.clip->samples(), 4);
         ASSERT_TRUE(k.font);
         EXPECT_EQ(k.font->name, "Latin");
         ASSERT_TRUE(k.text);
         EXPECT_EQ(k.text->text, "Once");
         ASSERT_EQ(k.sprites.size(), 2u);
         EXPECT_EQ(k.sprites[0], engine::Assets::BuiltinSprite("White"));
         EXPECT_FALSE(k.sprites[1]);  // an empty name is none
       }},
      {R"({"level": 7})",
       [](const Kinds& k) {
         EXPECT_EQ(k.level(), 7);
         EXPECT_EQ(k.levelSets, 1);  // through the setter, once
       }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.fields);
    std::vector<engine::Problem> problems;
    Kinds* k = Make(c.fields, problems);
    ASSERT_TRUE(k);
    // The message is built only when the expectation fails, so problems[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(problems.empty()) << problems[0].ToString();
    c.expect(*k);
  }
  // The clip is loaded once for every copy that names it.
  std::vector<engine::Problem> problems;
  // Compares the pointers, not the sound data, so a second load of the same file would fail.
  EXPECT_EQ(Make(R"({"clip": "beep"})", problems)->clip, engine::Assets::Load<engine::AudioClip>("beep"));
}

TEST_F(FieldKindsTest, AValueThatDoesNotFitItsKindIsNamed) {
  // Give each case exactly one key: the first key of the object is used below to build the
  // expected field path.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"flag": 1})", "expected true or false"},
      {R"({"speed": 1e39})", "out of range for a 32-bit float"},
      {R"({"small": 256})", "integer out of range"},
      {R"({"size": [1, 2, 3]})", "expected a vector of 2 numbers"},
      {R"({"tint": "#GG0000"})", "expected a colour"},
      {R"({"triple": [1, 2]})", "expected a list of 3 values"},
      {R"({"words": ["a", 2]})", "expected a text"},
      {R"({"clip": "nosound"})", "audio clip \"nosound\" not found"},
      {R"({"font": "Fancy"})", "font \"Fancy\""},
      {R"({"text": "nothing"})", "text \"nothing\" not found"},
  };
  for (const auto& [fields, message] : cases) {
    SCOPED_TRACE(fields);
    std::vector<engine::Problem> problems;
    Kinds* k = Make(fields, problems);
    ASSERT_TRUE(k);  // the copy is still made, without the value
    // One bad value must give one report, not a second one from a later step.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "templates/K.json");
    EXPECT_EQ(problems[0].object, "K");
    // For {"clip": "nosound"} this is "clip", so the reported field must start with
    // "ContentTest.Kinds.clip". The parsed object is gone after this statement, which is why the
    // key is copied into a string.
    const std::string key = engine::Json::parse(fields).begin().key();
    // Compares the start only, so a path that goes on, for example with a list index, is accepted
    // too.
    EXPECT_EQ(problems[0].field.rfind("ContentTest.Kinds." + key, 0), 0u) << problems[0].ToString();
    EXPECT_NE(problems[0].message.find(message), std::string::npos) << problems[0].ToString();
  }
}

TEST_F(FieldKindsTest, OperationsOfEveryShapeAreCalledByName) {
  // The actions refer to "aimed" and "aimedTarget", which come later in the file, so references
  // must resolve after the children are known. The last action targets the object instead of its
  // Kinds component and has no argument, which reaches Aim as null and is logged as "Aim none".
  Write("templates/Ops.json", R"({"name": "Ops", "id": "ops",
    "components": [{"type": "ContentTest.Kinds", "id": "kinds"}, {"type": "ContentTest.Holder", "fields": {"actions": [
      {"target": {"ref": "kinds"}, "op": "Toggle"},
      {"target": {"ref": "kinds"}, "op": "Peek"},
      {"target": {"ref": "kinds"}, "op": "Count", "arg": 4},
      {"target": {"ref": "kinds"}, "op": "Aim", "arg": {"ref": "aimed"}},
      {"target": {"ref": "kinds"}, "op": "Aim", "arg": {"ref": "aimedTarget"}},
      {"target": {"ref": "kinds"}, "op": "Hold", "arg": {"ref": "aimedTarget"}},
      {"target": {"ref": "ops"}, "op": "Aim"}
    ]}}],
    "children": [{"name": "Aimed", "id": "aimed", "components": [{"type": "ContentTest.Target", "id": "aimedTarget"}]}]})");
  GameObject* go = nullptr;
  auto problems = Problems([&] { go = engine::Instantiate(engine::Assets::LoadTemplate("Ops")); });
  ASSERT_TRUE(go);
  EXPECT_TRUE(problems.empty()) << problems[0].ToString();
  auto* k = go->GetComponent<Kinds>();
  go->GetComponent<Holder>()->actions.Invoke();
  // An object where a component is wanted gives its component; a component where an object is
  // wanted gives its object.
  EXPECT_EQ(k->calls, (Calls{"Toggle", "Peek", "Count 4", "Aim Aimed", "Aim Aimed", "Hold Aimed", "Aim none"}));

  // Messages and timers reach the same operations.
  k->calls.clear();
  go->SendMessageUpwards("Count", 2);
  // The argument is handed over as a plain Object pointer, so it still has to be turned into the
  // child's Target before Aim can take it.
  go->SendMessageUpwards("Aim", static_cast<engine::Object*>(go->transform()->GetChild(0)->gameObject()));
  k->Invoke("Toggle", 0.f);
  // The timer has a delay of zero; a frame is run so that it has fired before `calls` is compared.
  world.RunFrames(1);
  EXPECT_EQ(k->calls, (Calls{"Count 2", "Aim Aimed", "Toggle"}));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);
}

TEST_F(FieldKindsTest, AnObjectArgumentWithoutTheWantedComponentIsNamed) {
  Write("templates/Ops.json", R"({"name": "Ops",
    "components": [{"type": "ContentTest.Kinds", "id": "kinds"}, {"type": "ContentTest.Holder", "fields": {"actions": [
      {"target": {"ref": "kinds"}, "op": "Aim", "arg": {"ref": "bare"}}]}}],
    "children": [{"name": "Bare", "id": "bare"}]})");
  // Nothing is instantiated here: the unsuitable argument has to be found while the template is
  // loaded.
  std::vector<engine::Problem> problems = Problems([&] { engine::Assets::LoadTemplate("Ops"); });
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].object, "Ops");
  // The report is filed under the target of action 0, while its message names the argument's id,
  // "bare".
  EXPECT_EQ(problems[0].field, "ContentTest.Holder.actions[0].target");
  EXPECT_NE(problems[0].message.find("\"Aim\" of ContentTest.Kinds takes a ContentTest.Target, but \"bare\" has none"),
            std::string::npos)
      << problems[0].ToString();
}

}  // namespace
}  // namespace content_test
