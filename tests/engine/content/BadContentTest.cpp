/*
 * Feeds faulty content to the engine and checks that each fault is reported with its file, object
 * and field while the remaining content still loads. A table of cases goes through CheckContent
 * and then through the run-time loaders, and both have to produce the same message. Two further
 * tests cover a cycle that spans two templates and a reference to a component that was itself left
 * out.
 */
#include "ContentFixture.h"
#include "engine/content/Check.h"

namespace content_test {
namespace {

using engine::Problem;

// One row of the table: a faulty file and the single problem it must cause. File and object are
// compared whole, field and message only as substrings, so a row can give just the telling part.
struct BadCase {
  const char* what;
  const char* file;  // templates/T.json unless set
  // Owns its text, unlike the pointers around it, because T_WITH builds the string at start-up.
  std::string json;
  // Expected problem: its file, object path, a part of its field path and of its message.
  const char* object;
  const char* field;
  const char* message;
};

// A template "T" with an object "Self" (no Target) and "TT" (a Target) to point at.
std::string T_WITH(const char* fields) {
  // The argument is pasted in unquoted as the value of "fields", so it has to be a complete JSON
  // object.
  return std::string(R"({"name": "T", "components": [{"type": "ContentTest.Holder", "fields": )") + fields +
         R"(}], "children": [{"name": "Self", "id": "self"},
           {"name": "TT", "id": "tt", "components": [{"type": "ContentTest.Target"}]}]})";
}

// A row may hold one fault only, since the loop insists on exactly one problem. Object paths join
// names with a slash, as in T/M for the child M of T. List positions count from 0: the reference
// to "self" is the second of its list and is reported as targets[1]. The argument 1e39 is a valid
// JSON number but exceeds the largest 32-bit float, about 3.4e38.
const BadCase kCases[] = {  // NOLINT: built once
    {"invalid JSON", nullptr, R"({"name": "T", )", "", "", "not valid JSON: parse error at line 1"},
    {"unknown component type", nullptr, R"({"name": "T", "components": [{"type": "ContentTest.Nope"}]})", "T", "ContentTest.Nope",
     "unknown component type \"ContentTest.Nope\""},
    {"unknown field", nullptr, T_WITH(R"({"nope": 1})"), "T", "ContentTest.Holder.nope", "unknown field for ContentTest.Holder"},
    {"wrong value type", nullptr, T_WITH(R"({"count": "three"})"), "T", "ContentTest.Holder.count", "expected an integer, found string"},
    {"unknown enum name", nullptr, T_WITH(R"({"mode": "Fly"})"), "T", "ContentTest.Holder.mode", "unknown value \"Fly\""},
    {"wrong field in a nested record", nullptr, T_WITH(R"({"stats": {"powr": 2}})"), "T", "ContentTest.Holder.stats.powr", "unknown field"},
    {"reference to a missing id", nullptr, T_WITH(R"({"target": {"ref": "ghost"}})"), "T", "ContentTest.Holder.target",
     "no object or component has the id \"ghost\""},
    {"reference to an object without that component", nullptr, T_WITH(R"({"targets": [{"ref": "tt"}, {"ref": "self"}]})"), "T",
     "ContentTest.Holder.targets[1]", "has no ContentTest.Target component"},
    {"reference written as a name", nullptr, T_WITH(R"({"other": "self"})"), "T", "ContentTest.Holder.other",
     "expected a reference {\"ref\": \"id\"}"},
    {"missing nested template", nullptr, R"({"name": "T", "children": [{"template": "Missing", "name": "M"}]})", "T/M", "template",
     "templates/Missing.json\": not found"},
    {"missing template in a field", nullptr, T_WITH(R"({"spawn": "Nowhere"})"), "T", "ContentTest.Holder.spawn",
     "templates/Nowhere.json\": not found"},
    {"missing sprite", nullptr, T_WITH(R"({"icon": "nosuch"})"), "T", "ContentTest.Holder.icon", "sprite \"nosuch\" not found"},
    {"template that includes itself", nullptr, R"({"name": "T", "children": [{"template": "T"}]})", "T/T", "template",
     "includes itself: templates/T.json -> templates/T.json"},
    {"action with an unknown operation", nullptr, T_WITH(R"({"actions": [{"target": {"ref": "tt"}, "op": "Nope"}]})"), "T",
     "ContentTest.Holder.actions[0].target", "has an operation \"Nope\""},
    {"action argument of the wrong kind", nullptr,
     T_WITH(R"({"actions": [{"target": {"ref": "tt"}, "component": "ContentTest.Target", "op": "Add", "arg": "x"}]})"), "T",
     "ContentTest.Holder.actions[0].target", "\"Add\" of ContentTest.Target takes an int"},
    {"action argument out of range", nullptr, T_WITH(R"({"actions": [{"target": {"ref": "tt"}, "op": "Scale", "arg": 1e39}]})"), "T",
     "ContentTest.Holder.actions[0].arg", "out of range for a 32-bit float"},
    {"override below a path that is not there", "templates/U.json",
     R"({"name": "U", "children": [{"template": "Widget", "overrides": [{"path": "Nope", "active": false}]}]})", "U/Widget",
     "overrides[0].path", "no object \"Nope\""},
    {"duplicate id", nullptr, R"({"name": "T", "id": "a", "children": [{"name": "B", "id": "a"}]})", "T/B", "id", "used twice"},
    {"scene that is not a list", "scenes/S.json", R"({"name": "S"})", "", "", "a scene file is a list of root objects"},
};

TEST_F(ContentTest, BadContentIsReportedWithFileObjectAndField) {
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new world for each row keeps the files of one case from reaching the next.
    engine::testing::World fresh;  // its own content folder
    auto write = [&](const std::string& file, const std::string& text) {
      auto path = fresh.contentDir() / file;
      // An ofstream does not create folders; without this the write would fail silently.
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << text;
    };
    // Valid surroundings leave the row's own file as the one source of problems. The row about
    // overrides also needs Widget and its lack of an object "Nope".
    write("build.json", R"({"scenes": []})");
    write("templates/Widget.json", R"({"name": "Widget", "children": [{"name": "Child"}]})");
    const std::string file = c.file ? c.file : "templates/T.json";
    write(file, c.json);

    auto problems = engine::CheckContent(fresh.contentDir());
    std::string all;
    for (auto& p : problems) all += p.ToString() + "\n";
    // A fault must neither go unnoticed nor set off follow-up reports. ASSERT leaves the whole
    // test, so the rows after a failing one do not run; the joined text shows what was reported
    // instead.
    ASSERT_EQ(problems.size(), 1u) << all;
    const Problem& p = problems[0];
    EXPECT_EQ(p.file, file);
    EXPECT_EQ(p.object, c.object);
    EXPECT_NE(p.field.find(c.field), std::string::npos) << p.ToString();
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.ToString();

    // Loading at run time logs the same and copies what is left, without crashing.
    fresh.ClearLog();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Template rows take this branch and the scene row goes to LoadScene. Either result may be
    // null, and then there is nothing to copy.
    if (file.rfind("templates/", 0) == 0) {
      auto t = engine::Assets::LoadTemplate(file);
      if (t) engine::Instantiate(t);
    } else if (auto s = engine::Assets::LoadScene(file)) {
      s->InstantiateRoots();
    }
    // Repeats are accepted at run time, unlike in the check above; the message just has to appear.
    EXPECT_GE(fresh.CountLog(engine::LogLevel::Error, c.message), 1);
  }
}

TEST_F(ContentTest, SelfInclusionThroughAnotherTemplateStops) {
  Write("templates/A.json", R"({"name": "A", "children": [{"template": "B"}]})");
  Write("templates/B.json", R"({"name": "B", "children": [{"template": "A"}]})");
  auto problems = Problems([&] {
    auto a = engine::Assets::LoadTemplate("A");
    // Inside a lambda ASSERT_TRUE returns from the lambda only, so the checks after Problems still
    // run.
    ASSERT_TRUE(a);
    engine::GameObject* copy = engine::Instantiate(a);
    ASSERT_TRUE(copy);
    // B is still copied below A. The cycle is cut where B asks for A again, which is why the
    // problem is filed under B.json.
    EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->name(), "B");
  });
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "templates/B.json");
  // The message spells out the whole chain, beginning and ending with the template that recurs.
  EXPECT_NE(problems[0].message.find("templates/A.json -> templates/B.json -> templates/A.json"), std::string::npos);
}

TEST_F(ContentTest, AProblemLeavesOutOnlyWhatIsWrong) {
  // Two faults of its own: a component of unknown type, and a string where count needs an integer.
  // The field "other" points at the id of the component that is dropped, and the valid label sits
  // between the bad fields.
  Write("templates/T.json", R"({"name": "T", "components": [
      {"type": "ContentTest.Nope", "id": "nope"},
      {"type": "ContentTest.Holder", "fields": {"count": "x", "label": "kept", "other": {"ref": "nope"}}}]})");
  auto problems = Problems([&] {
    engine::GameObject* go = engine::Instantiate(engine::Assets::LoadTemplate("T"));
    ASSERT_TRUE(go);
    auto* h = go->GetComponent<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->label, "kept");
    // The string is not converted or partly used; count stays 0, and the reference below stays
    // unset.
    EXPECT_EQ(h->count, 0);
    EXPECT_FALSE(h->other);
  });
  // The reference to the left-out component is not reported a second time.
  EXPECT_EQ(problems.size(), 2u);
}

}  // namespace
}  // namespace content_test
