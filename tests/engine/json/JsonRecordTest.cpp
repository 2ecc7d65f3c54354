/*
 * Checks that described records turn into JSON text and back, and that the direct text paths agree
 * with the library's tree. The records at the top list their fields through KV_DESCRIBE_RECORD,
 * and their hooks count how often they run. Tests write a record with ToJson and compare it with a
 * literal or with the dump of Codec's tree, read it back with FromJson or FromJsonOverwrite, or
 * set ParseJson beside Json::parse. Failures are compared as well as results.
 */
#include <cmath>
#include <limits>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "engine/reflect/Describe.h"

using namespace engine;

namespace {
// Blue skips to 7, which tells the stored number from the position in the list: the expected text
// has "shade":7, where a position would give 2.
enum class Shade { Light, Dark, Blue = 7 };

struct Inner {
  KV_RECORD(Inner)
  int count = 1;
  std::string label = "in";
  // Left out of the field list below, so it stays out of the JSON and counts just the hook runs on
  // this object.
  int afterReads = 0;
  void OnAfterDeserialize() { ++afterReads; }
};

struct Outer {
  KV_RECORD(Outer)
  int id = 0;
  float ratio = 0.5f;
  bool on = false;
  std::string name = "none";
  Shade shade = Shade::Light;
  std::vector<int> numbers;
  std::array<float, 2> pair{1, 2};
  Inner inner;
  std::vector<Inner> list;
  // Mirrored by the hooks, like a map written as a list.
  int total = 0;
  int beforeWrites = 0;
  int afterReads = 0;
  // Runs on the record being written, before its fields go out, so total shows the list length at
  // that moment: {1, -2} gives 2. On reading, total comes from the text and is not recomputed.
  void OnBeforeSerialize() {
    ++beforeWrites;
    total = static_cast<int>(numbers.size());
  }
  void OnAfterDeserialize() { ++afterReads; }
};
}  // namespace

namespace {
// Field types whose text is written straight out, and some that go through the tree.
struct Mixed {
  KV_RECORD(Mixed)
  double precise = 0;
  uint8_t small = 0;
  int64_t big = 0;
  std::vector<double> values;
  std::vector<std::vector<int>> grid;
  std::vector<std::string> words;
  glm::vec2 at{0, 0};
  Color tint;
  Outer outer;
};
}  // namespace

KV_DESCRIBE_RECORD(Inner, "test.json.Inner") { type.Field("count", &Inner::count).Field("label", &Inner::label); }
KV_DESCRIBE_RECORD(Outer, "test.json.Outer") {
  type.Field("id", &Outer::id)
      .Field("ratio", &Outer::ratio)
      .Field("on", &Outer::on)
      .Field("name", &Outer::name)
      .Field("shade", &Outer::shade)
      .Field("numbers", &Outer::numbers)
      .Field("pair", &Outer::pair)
      .Field("inner", &Outer::inner)
      .Field("list", &Outer::list)
      .Field("total", &Outer::total);
}

TEST(Json, WritesFieldsInDeclarationOrderCompactly) {
  Outer o;
  o.id = 3;
  o.ratio = 0.1f;
  o.name = "a\"b\xE4\xBD\xA0";
  o.shade = Shade::Blue;
  o.numbers = {1, -2};
  o.list.resize(1);
  // Raw string literals do not process \x escapes, so the UTF-8 bytes sit in an ordinary literal
  // between them. 0.1f is written as 0.1, not as the longer decimal of its double value, and whole
  // floats keep their ".0".
  EXPECT_EQ(ToJson(o),
            R"({"id":3,"ratio":0.1,"on":false,"name":"a\"b)"
            "\xE4\xBD\xA0"
            R"(","shade":7,"numbers":[1,-2],"pair":[1.0,2.0],"inner":{"count":1,"label":"in"},)"
            R"("list":[{"count":1,"label":"in"}],"total":2})");
  EXPECT_EQ(o.beforeWrites, 1);
}

KV_DESCRIBE_RECORD(Mixed, "test.json.Mixed") {
  type.Field("precise", &Mixed::precise)
      .Field("small", &Mixed::small)
      .Field("big", &Mixed::big)
      .Field("values", &Mixed::values)
      .Field("grid", &Mixed::grid)
      .Field("words", &Mixed::words)
      .Field("at", &Mixed::at)
      .Field("tint", &Mixed::tint)
      .Field("outer", &Mixed::outer);
}

// ToJson writes its text without the tree; it must be the very text the tree dumps.
TEST(Json, TextIsTheTreesTextForEveryFieldType) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(Mixed&)> fill;
  };
  const Case cases[] = {
      {"defaults", [](Mixed&) {}},
      {"numbers",
       [&](Mixed& m) {
         m.precise = 0.1;
         m.small = 255;
         m.big = std::numeric_limits<int64_t>::min();
         m.outer.id = -1;
         m.outer.ratio = 7.038531e-26f;
         m.outer.pair = {nan, -inf};
         m.outer.numbers = {0, std::numeric_limits<int>::max()};
         m.at = {1e-10f, 3.4028235e38f};
         m.tint = {0.2f, 1, 0, 0.5f};
       }},
      {"texts and escapes",
       [](Mixed& m) {
         // The explicit length 5 keeps the zero byte and the x after it; built from the pointer
         // alone, the text would end at "nul".
         m.words = {"", "plain", "q\"uote", "back\\slash", "tab\tnew\nline\r", std::string("nul\0x", 5), "\x01\x1f\x7f",
                    "\xE4\xBD\xA0\xE5\xA5\xBD", "\xF0\x9F\x98\x80", "</script>"};
         m.outer.name = "\"";
         m.outer.list = {Inner{}, Inner{}};
         m.outer.list[1].label = "\xC3\xA9";
       }},
      {"lists", [](Mixed& m) {
         m.values = {1, -0.0, 1e300, 5e-324};
         m.grid = {{}, {1}, {2, 3}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixed m;
    c.fill(m);
    EXPECT_EQ(ToJson(m), DumpJson(Codec<Mixed>::Write(m)));
  }
  // A text that is not UTF-8 fails the same way on both paths.
  for (const char* bad : {"\xff", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
    Mixed m;
    // The bad texts are a byte UTF-8 never uses, a lead byte with nothing after it, an encoded
    // surrogate and an overlong slash. The valid word ahead puts the failure in the middle of a
    // list.
    m.words = {"fine", bad};
    EXPECT_THROW(ToJson(m), JsonError) << bad;
    EXPECT_THROW(DumpJson(Codec<Mixed>::Write(m)), JsonError) << bad;
  }
}

TEST(Json, ReadsWhatItWroteAndRunsTheHooks) {
  Outer o;
  o.id = -7;
  o.on = true;
  o.numbers = {5, 6, 7};
  o.inner.count = 9;
  o.list = {Inner{}, Inner{}};
  o.list[1].label = "second";
  Outer back = FromJson<Outer>(ToJson(o));
  EXPECT_EQ(back.id, -7);
  EXPECT_TRUE(back.on);
  EXPECT_EQ(back.numbers, (std::vector<int>{5, 6, 7}));
  // Comes back as 3 although the test never set it: the write hook filled it from numbers before
  // the text was made.
  EXPECT_EQ(back.total, 3);
  EXPECT_EQ(back.inner.count, 9);
  ASSERT_EQ(back.list.size(), 2u);
  EXPECT_EQ(back.list[1].label, "second");
  EXPECT_EQ(back.afterReads, 1);
  EXPECT_EQ(back.inner.afterReads, 1);
  EXPECT_EQ(back.list[0].afterReads, 1);
}

TEST(Json, FloatsReadBackToTheSameFloat) {
  const float hard[] = {0.1f, 1.0f / 3, 16777217.0f, 3.4028235e38f, -3.4028235e38f, 1.17549435e-38f,
                        1.4e-45f, -0.0f, 123456.789f, 7.038531e-26f, -7.038531e-26f, 1e-10f};
  for (float f : hard) {
    Outer o;
    o.ratio = f;
    Outer back = FromJson<Outer>(ToJson(o));
    // Compares bytes because == takes -0.0f and 0.0f as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&back.ratio, &f, sizeof f), 0) << f << " -> " << ToJson(o);
  }
  // A sweep over many bit patterns, including the neighbours of the hard cases above.
  uint32_t bits = 1;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps at 2^32, which gives a repeatable sequence: 1 is followed by
    // 1015568748, and a failing pattern turns up again on the next run.
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    Outer o;
    o.ratio = f;
    float back = FromJson<Outer>(ToJson(o)).ratio;
    ASSERT_EQ(std::memcmp(&back, &f, sizeof f), 0) << std::hex << bits;
  }
}

TEST(Json, ReadingCases) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const Outer&)> check;
  };
  const Case cases[] = {
      {"missing keys keep the defaults", R"({"id":4})",
       [](const Outer& o) {
         EXPECT_EQ(o.id, 4);
         EXPECT_EQ(o.name, "none");
         EXPECT_EQ(o.ratio, 0.5f);
         EXPECT_EQ(o.inner.label, "in");
       }},
      {"unknown keys are ignored", R"({"id":1,"extra":{"deep":[1,2]},"shade2":3})",
       [](const Outer& o) { EXPECT_EQ(o.id, 1); }},
      {"nested and lists", R"({"inner":{"label":"x"},"list":[{"count":2},{}],"numbers":[],"pair":[3,4.5]})",
       [](const Outer& o) {
         EXPECT_EQ(o.inner.label, "x");
         EXPECT_EQ(o.inner.count, 1);
         ASSERT_EQ(o.list.size(), 2u);
         EXPECT_EQ(o.list[0].count, 2);
         EXPECT_EQ(o.list[1].label, "in");
         EXPECT_TRUE(o.numbers.empty());
         EXPECT_EQ(o.pair[1], 4.5f);
       }},
      {"enums as numbers, ints as floats", R"({"shade":1,"ratio":2})",
       [](const Outer& o) {
         EXPECT_EQ(o.shade, Shade::Dark);
         EXPECT_EQ(o.ratio, 2.0f);
       }},
      {"byte-order mark and whitespace", "\xEF\xBB\xBF" R"( { "id" : 8 } )", [](const Outer& o) { EXPECT_EQ(o.id, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    // With position 0, rfind can match at the start alone, so this is a prefix test.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the file layer drops it; see Files
    c.check(FromJson<Outer>(text));
  }
}

TEST(Json, ErrorsNameTheProblemAndThePath) {
  struct Case {
    const char* text;
    const char* part;  // expected in the message
  };
  // Parts beginning with save.json also check that the source name stands before the path or
  // reason. 4294967296 is 2^32, too big for a 32-bit int; 1e39 fits a double but exceeds the
  // largest float, about 3.4e38. For list elements the path holds the index as well as the field.
  const Case cases[] = {
      {R"({"id":"3"})", "save.json: id: expected an integer"},
      {R"({"id":1.5})", "id: expected an integer"},
      {R"({"on":1})", "on: expected true or false"},
      {R"({"name":5})", "name: expected a text"},
      {R"({"numbers":{}})", "numbers: expected a list"},
      {R"({"list":[{"count":1},{"count":"x"}]})", "list[1].count: expected an integer"},
      {R"({"inner":[]})", "inner: expected an object"},
      {R"({"pair":[1]})", "pair: expected a list of 2"},
      {R"({"id":4294967296})", "id: integer out of range"},
      {R"({"ratio":1e39})", "ratio: number out of range"},
      {R"({"id":1,})", "save.json: not valid JSON"},
      {R"({"id":1)", "not valid JSON"},
      {"", "not valid JSON"},
      {"[1,2]", "expected an object"},
      {"\"\xff\"", "not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      FromJson<Outer>(c.text, "save.json");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST(Json, DepthAndSizeAreBounded) {
  std::string deep = R"({"numbers":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_THROW(FromJson<Outer>(deep), JsonError);
  // Brackets inside texts do not count.
  std::string quoted = R"({"name":")" + std::string(1000, '[') + R"(\"["})";
  // The escaped quote must not be taken as the end of the text, or the bracket after it would
  // count as nesting.
  EXPECT_EQ(FromJson<Outer>(quoted).name, std::string(1000, '[') + "\"[");
  // The limit is shared state, so the old value is put back for later tests. EXPECT_THROW does not
  // leave the function, so the restoring line runs even when the check fails.
  size_t keep = JsonLimits::maxBytes;
  // The text below is 9 + 100 + 2 = 111 bytes, well over 64.
  JsonLimits::maxBytes = 64;
  EXPECT_THROW(FromJson<Outer>(R"({"name":")" + std::string(100, 'x') + R"("})"), JsonError);
  JsonLimits::maxBytes = keep;
}

TEST(Json, OverwriteKeepsUntouchedFields) {
  Outer o;
  o.id = 5;
  o.name = "kept";
  o.numbers = {1};
  o.inner.count = 4;
  // Merges into an existing record instead of starting from a default one, at depth too:
  // inner.count stays 4, where replacing inner as a whole would reset it to 1.
  FromJsonOverwrite(R"({"id":6,"inner":{"label":"new"}})", o);
  EXPECT_EQ(o.id, 6);
  EXPECT_EQ(o.name, "kept");
  EXPECT_EQ(o.numbers, std::vector<int>{1});
  EXPECT_EQ(o.inner.count, 4);
  EXPECT_EQ(o.inner.label, "new");
  EXPECT_EQ(o.afterReads, 1);
}

// ParseJson builds its tree its own way; it must be the tree, and the error, the library gives.
TEST(Json, ParseGivesTheLibrarysTree) {
  const char* texts[] = {
      "{}", "[]", "null", "3", "-2", "18446744073709551615", "1.5e300", "\"a\\u00e9\\n\"", "[[],{},[{}]]",
      R"({"a":1,"b":{"c":[1,{"d":null,"e":[true,false]}],"f":{}},"g":"x"})",
      R"({"k":1,"j":2,"k":3})",                       // a repeated key: first place, last value
      R"({"o":{"x":1},"o":{"y":2},"p":[{"q":1,"q":[2]}]})",
      R"([{"key":"level-0-0","value":0.5},{"key":"level-0-1","value":0.75}])",
      " \t\n{ \"sp\" : [ 1 , 2 ] } ",
      // Numbers and texts at the edges of the quick reader, and past them (the library reads those).
      "[0,-0,-0.0,1E+2,2.5e-3,0.1,-9223372036854775808,-9223372036854775809,18446744073709551616]",
      R"(["\"\\\/\b\f\r\t", "", "a\u0041", "中文"])",
  };
  for (const char* t : texts) {
    const Json expected = Json::parse(t);
    const Json got = ParseJson(t);
    // Equality alone is too weak here, as the library counts the integer 3 and the float 3.0 as
    // equal; the dumps tell them apart.
    EXPECT_EQ(got, expected) << t;
    EXPECT_EQ(got.dump(), expected.dump()) << t;  // key order too
  }
  for (const char* bad : {"{", "[1,]", "{\"a\" 1}", "{\"a\":1}x", "1e999", "\"\\ud800\"", "[1 2]", "{1:2}", "01", "-", "[2.]", "[1.e5]",
                          "tru", "\"\\x\"", "\"a\x01b\"", "{\"a\":1,}", ""}) {
    std::string library;
    try {
      const Json unused = Json::parse(bad);
      static_cast<void>(unused);
    } catch (const Json::exception& e) {
      library = e.what();
      // Drops the library's bracketed tag, such as [json.exception.parse_error.101], so that just
      // the wording after it is looked for in ParseJson's message.
      if (auto at = library.find("] "); at != std::string::npos) library.erase(0, at + 2);
    }
    // An empty text is found in any string, so without this stop a text the library accepts would
    // let the check below pass for nothing.
    ASSERT_FALSE(library.empty()) << bad;
    try {
      ParseJson(bad, "t.json");
      ADD_FAILURE() << "no error for " << bad;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(library), std::string::npos) << bad << " -> " << e.what();
    }
  }
}

// The float and text writers take short cuts; their text must stay the tree's, byte for byte.
TEST(Json, FloatAndTextShortCutsGiveTheTreesText) {
  auto same = [](float f) {
    std::string text;
    AppendJsonFloat(f, text);
    return text == Codec<float>::Write(f).dump();
  };
  // Whole numbers and binary fractions on both sides of the short cut's bounds, with every
  // count of fraction bits, in every binary order of size the bounds touch.
  uint32_t seed = 7;
  for (int e2 = -14; e2 <= 30; ++e2)
    for (int zeros = 0; zeros < 24; ++zeros)
      for (int i = 0; i < 6; ++i) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t mantissa = i == 0 ? 0 : i == 1 ? 0x7FFFFFu : seed & 0x7FFFFFu;
        // Shift binds tighter than |, so the bit numbered zeros is set and those below it are
        // cleared, leaving exactly that many trailing zeros. With zeros = 20 a zero mantissa
        // becomes 0x100000; with zeros = 23 the set bit falls outside the mask and a pure power of
        // two remains.
        mantissa = (mantissa | 1u << zeros) & ~((1u << zeros) - 1) & 0x7FFFFFu;
        // Adding the exponent bias 127 gives 113 to 157, so these are normal, finite floats. For
        // e2 = 0 and mantissa 0x100000 the bits are 0x3F900000, which is 1.125.
        const uint32_t bits = static_cast<uint32_t>(e2 + 127) << 23 | mantissa;
        for (uint32_t sign : {0u, 0x80000000u}) {
          float f;
          const uint32_t b = bits | sign;
          std::memcpy(&f, &b, sizeof f);
          ASSERT_TRUE(same(f)) << std::hex << b << " " << f;
        }
      }
  for (float f : {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 16777215.0f, 16777216.0f, 16777218.0f, 262143.75f, 262144.25f,
                  0.001953125f, 0.0009765625f, 0.1f, 1e-10f, 1e15f, 1e16f, 3.4028235e38f, 1.4e-45f, 7.038531e-26f})
    EXPECT_TRUE(same(f)) << f;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &seed, sizeof f);
    ASSERT_TRUE(same(f)) << std::hex << seed;
  }
  // Texts: every byte at the edges of the word-wide scan (first, last of a word, the tail).
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 19u})
    for (size_t at : {size_t{0}, length / 2, length - 1})
      for (int byte = 1; byte < 256; ++byte) {
        std::string s(length, 'a');
        // A lone byte of 128 or more among plain letters is not valid UTF-8, so the upper half of
        // the range makes the tree's dump throw.
        s[at] = static_cast<char>(byte);
        std::string text, tree;
        bool threw = false, treeThrew = false;
        try {
          AppendJsonString(s, text);
        } catch (const Json::type_error&) {
          threw = true;
        }
        try {
          tree = Json(s).dump();
        } catch (const Json::type_error&) {
          treeThrew = true;
        }
        ASSERT_EQ(threw, treeThrew) << length << " " << at << " " << byte;
        // After a failure tree is still empty, so this also demands that AppendJsonString leaves
        // no partial text behind when it throws.
        ASSERT_EQ(text, tree) << length << " " << at << " " << byte;
      }
}
