/*
 * Checks that objects made from JSON templates and scenes get the right values, references,
 * placement and hook calls. The describe blocks come first and give Stats, Target and Holder the
 * names that the JSON uses. A typical test writes its files, loads them through Assets,
 * instantiates and then inspects the components. kWidget serves as the common template, and kLevel
 * nests it twice with different overrides, so the tests can tell one copy from another.
 */
#include <glm/gtc/quaternion.hpp>

#include "ContentFixture.h"
#include "engine/scene/Runtime.h"

namespace content_test {

KV_DESCRIBE_RECORD(Stats, "ContentTest.Stats") { type.Field("power", &Stats::power).Field("owner", &Stats::owner); }

// The JSON in the field kind tests also uses the type names "ContentTest.Target" and
// "ContentTest.Holder", so a change here has to be made there too.
KV_DESCRIBE(Target, "ContentTest.Target", engine::Component) {
  type.Field("holder", &Target::holder);
  type.Op("Ping", &Target::Ping).Op("Add", &Target::Add).Op("Scale", &Target::Scale);
  type.Op("Say", &Target::Say).Op("Flag", &Target::Flag).Op("Take", &Target::Take);
}

// The counters and the values seen by the hooks are left out, so content cannot set them and they
// hold only what the hooks recorded.
KV_DESCRIBE(Holder, "ContentTest.Holder", engine::Component) {
  type.Field("label", &Holder::label).Field("count", &Holder::count).Field("mode", &Holder::mode);
  type.Field("offset", &Holder::offset).Field("other", &Holder::other).Field("target", &Holder::target);
  type.Field("targets", &Holder::targets).Field("stats", &Holder::stats).Field("spawn", &Holder::spawn);
  type.Field("icon", &Holder::icon).Field("actions", &Holder::actions);
}

namespace {

using engine::GameObject;

// Internal references of every shape: object, component, list, nested record.
constexpr const char* kWidget = R"({
  "name": "Widget", "id": "root",
  "transform": {"localPosition": [1, 2, 3]},
  "components": [{"type": "ContentTest.Holder", "id": "holder", "fields": {
    "label": "widget", "count": 2, "mode": "Run", "offset": [1, 2, 3],
    "other": {"ref": "child"}, "target": {"ref": "child"},
    "targets": [{"ref": "child"}, {"ref": "t2"}, null],
    "stats": {"power": 5, "owner": {"ref": "root"}}}}],
  "children": [
    {"name": "Child", "id": "child", "components": [{"type": "ContentTest.Target"}]},
    {"name": "Second", "components": [{"type": "ContentTest.Target", "id": "t2"}]}
  ]
})";

// A list at the top makes a scene with two roots. "World" refers to ids that come later in the
// file, and "local" and "w1" refer to each other's objects, so no order of creation alone could
// fill in the references. The widget is named once by path and once by bare name, and both forms
// must find the same file.
constexpr const char* kLevel = R"([
  {"name": "World", "components": [{"type": "ContentTest.Holder", "fields": {
     "target": {"ref": "local"}, "targets": [{"ref": "local"}, {"ref": "local"}], "other": {"ref": "w2"}}}],
   "children": [
     {"name": "Local", "id": "local", "components": [{"type": "ContentTest.Target", "fields": {"holder": {"ref": "w1"}}}]},
     {"template": "templates/Widget.json", "name": "W1", "id": "w1", "transform": {"localPosition": [5, 0, 0]},
      "overrides": [{"type": "ContentTest.Holder", "fields": {"label": "first", "other": {"ref": "local"}}},
                    {"path": "Child", "active": false}]},
     {"template": "Widget", "name": "W2", "id": "w2",
      "overrides": [{"path": "Second", "type": "ContentTest.Target", "enabled": false}]}
   ]},
  {"name": "Other", "tag": "Player", "active": false}
])";

Target* TargetOn(GameObject* go, const char* path) { return TargetOnChild(go, path); }

TEST_F(ContentTest, SceneResolvesReferencesNestedTemplatesOverridesAndLists) {
  // The level nests the widget, so both files must exist before the scene is loaded.
  Write("templates/Widget.json", kWidget);
  Write("scenes/Level.json", kLevel);
  auto problems = Problems([&] {
    auto scene = engine::Assets::LoadScene("Level");
    // A failed ASSERT leaves only the lambda, not the test, so the objects are looked up and
    // checked again below.
    ASSERT_TRUE(scene);
    auto roots = scene->InstantiateRoots();
    ASSERT_EQ(roots.size(), 2u);
  });
  EXPECT_TRUE(problems.empty()) << problems[0].ToString();

  GameObject* worldObj = GameObject::Find("World");
  ASSERT_TRUE(worldObj);
  auto* world = worldObj->GetComponent<Holder>();
  GameObject* w1 = worldObj->transform()->Find("W1")->gameObject();
  GameObject* w2 = worldObj->transform()->Find("W2")->gameObject();
  Target* local = TargetOn(worldObj, "Local");
  EXPECT_EQ(world->target.get(), local);
  ASSERT_EQ(world->targets.size(), 2u);
  EXPECT_EQ(world->targets[1].get(), local);
  EXPECT_EQ(world->other.get(), w2);
  // A reference from outside lands on the nested copy's root component.
  EXPECT_EQ(local->holder.get(), w1->GetComponent<Holder>());

  auto* h1 = w1->GetComponent<Holder>();
  EXPECT_EQ(h1->label, "first");  // overridden
  EXPECT_EQ(h1->count, 2);
  EXPECT_EQ(h1->mode, Mode::Run);
  EXPECT_EQ(h1->offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(h1->other.get(), local->gameObject());  // an override's reference names this file's objects
  // The id "child" exists in both W1 and W2; it must resolve inside the copy that uses it.
  EXPECT_EQ(h1->target.get(), TargetOn(w1, "Child"));
  ASSERT_EQ(h1->targets.size(), 3u);
  EXPECT_EQ(h1->targets[1].get(), TargetOn(w1, "Second"));
  // A null in the list keeps its place as an empty reference, which is why the size is 3 and not
  // 2.
  EXPECT_FALSE(h1->targets[2]);
  EXPECT_EQ(h1->stats.power, 5);
  EXPECT_EQ(h1->stats.owner.get(), w1);
  EXPECT_EQ(w1->transform()->localPosition, glm::vec3(5, 0, 0));  // the entry's transform wins
  // The override turns Child off, yet the reference to its Target checked above still resolves.
  EXPECT_FALSE(w1->transform()->Find("Child")->gameObject()->activeSelf());

  auto* h2 = w2->GetComponent<Holder>();
  EXPECT_EQ(h2->label, "widget");
  // The entry for W2 has no transform, so the position from the template stays.
  EXPECT_EQ(w2->transform()->localPosition, glm::vec3(1, 2, 3));
  // Disabling the component in W2 must not reach W1, although both come from the same template.
  EXPECT_FALSE(TargetOn(w2, "Second")->enabled());
  EXPECT_TRUE(TargetOn(w1, "Second")->enabled());

  GameObject* other = nullptr;
  // This root is inactive, so the lookup relies on AllObjects listing inactive objects as well.
  for (GameObject* go : GameObject::AllObjects())
    if (go->name() == "Other") other = go;
  ASSERT_TRUE(other);
  EXPECT_EQ(other->tag(), "Player");
  EXPECT_FALSE(other->activeSelf());

  // Hooks ran once, after the fields were in place.
  EXPECT_EQ(h1->creates, 1);
  EXPECT_EQ(h1->enables, 1);
  // "first" instead of the template's "widget" shows that the override was applied before OnCreate
  // ran.
  EXPECT_EQ(h1->labelAtCreate, "first");
  EXPECT_TRUE(h1->targetAtCreate);
}

TEST_F(ContentTest, EachCopyRefersIntoItself) {
  Write("templates/Widget.json", kWidget);
  auto widget = engine::Assets::LoadTemplate("Widget");
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget, engine::Assets::LoadTemplate("templates/Widget.json"));  // one parse, cached
  GameObject* a = engine::Instantiate(widget);
  GameObject* b = engine::Instantiate(widget);
  ASSERT_TRUE(a && b);
  ASSERT_NE(a, b);
  // Covers a single reference, a list entry and a reference inside a nested record; a pointer left
  // over from the other copy would fail for one of the two.
  for (GameObject* copy : {a, b}) {
    auto* h = copy->GetComponent<Holder>();
    EXPECT_EQ(h->target.get(), TargetOn(copy, "Child"));
    EXPECT_EQ(h->targets[1].get(), TargetOn(copy, "Second"));
    EXPECT_EQ(h->stats.owner.get(), copy);
  }
  EXPECT_NE(a->GetComponent<Holder>()->target.get(), b->GetComponent<Holder>()->target.get());
}

TEST_F(ContentTest, FirstActiveHookSeesWhereACopyWasMovedBeforeWaking) {
  Write("templates/Sleeper.json", R"({"name": "Sleeper", "active": false,
    "components": [{"type": "ContentTest.Holder", "fields": {"label": "zzz"}}]})");
  Write("templates/Awake.json", R"({"name": "Awake", "components": [{"type": "ContentTest.Holder"}]})");

  // A template whose root is inactive: nothing wakes until it is activated.
  GameObject* sleeper = engine::Instantiate(engine::Assets::LoadTemplate("Sleeper"));
  auto* s = sleeper->GetComponent<Holder>();
  // The component exists and can be fetched, but its OnCreate waits for the object to become
  // active.
  EXPECT_EQ(s->creates, 0);
  sleeper->transform()->SetPosition({4, 0, 2});
  sleeper->SetActive(true);
  // No frame has run since SetActive, so activation itself must call OnCreate.
  EXPECT_EQ(s->creates, 1);
  EXPECT_EQ(s->labelAtCreate, "zzz");

  // The usual pattern: copy, put to sleep, move, wake.
  GameObject* awake = engine::Instantiate(engine::Assets::LoadTemplate("Awake"), glm::vec3(1, 1, 1));
  // No frame has run yet, so OnStart is still to come and must read the position set below, not
  // the (1, 1, 1) given to Instantiate.
  awake->SetActive(false);
  awake->transform()->SetPosition({7, 0, 0});
  awake->SetActive(true);
  world.RunFrames(1);
  EXPECT_EQ(s->positionAtStart, glm::vec3(4, 0, 2));
  EXPECT_EQ(awake->GetComponent<Holder>()->positionAtStart, glm::vec3(7, 0, 0));
  // Being put to sleep and woken before the first frame must not lead to a second start.
  EXPECT_EQ(awake->GetComponent<Holder>()->starts, 1);
}

TEST_F(ContentTest, CopiesGoUnderAParentOrAtAWorldPositionWithNoRotation) {
  Write("templates/Widget.json", kWidget);
  auto widget = engine::Assets::LoadTemplate("Widget");
  GameObject* parent = GameObject::Create("Parent");
  // The parent is moved and turned so that local and world values differ; with a parent at the
  // origin the checks below could not tell them apart.
  parent->transform()->localPosition = {10, 0, 0};
  parent->transform()->SetLocalEulerAngles({0, 90, 0});

  GameObject* local = engine::Instantiate(widget, parent->transform());
  EXPECT_EQ(local->transform()->parent(), parent->transform());
  // With only a parent given, the template's own position is kept and counts as local to that
  // parent.
  EXPECT_EQ(local->transform()->localPosition, glm::vec3(1, 2, 3));

  // With a position and a parent, the position is in world space: the copy must end up at (0, 0,
  // 5) although the parent sits at x = 10.
  GameObject* placed = engine::Instantiate(widget, glm::vec3(0, 0, 5), parent->transform());
  EXPECT_EQ(placed->transform()->parent(), parent->transform());
  glm::vec3 p = placed->transform()->position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  glm::quat r = placed->transform()->rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value. No rotation
  // gives 1; the parent's 90 degrees would give about 0.707.
  EXPECT_NEAR(std::abs(r.w), 1, 1e-5);

  GameObject* root = engine::Instantiate(widget, glm::vec3(3, 0, 0));
  EXPECT_EQ(root->transform()->parent(), nullptr);
  // The given position replaces the template's (1, 2, 3) and is not added to it.
  EXPECT_EQ(root->transform()->localPosition, glm::vec3(3, 0, 0));
}

TEST_F(ContentTest, TemplatesBuiltInCodeAndTemplateFields) {
  Write("templates/Widget.json", kWidget);
  // The template comes from text in the code and "code" stands in for its file name, but the
  // "spawn" field still needs the widget file written above.
  auto t = engine::Template::Parse(engine::Json::parse(R"({"name": "Spawner",
    "transform": {"type": "rect", "sizeDelta": [20, 10], "anchoredPosition": [3, 4]},
    "components": [{"type": "ContentTest.Holder", "fields": {"spawn": "Widget", "icon": "White"}}]})"),
                                   "code");
  EXPECT_TRUE(t->problems().empty());
  GameObject* go = t->Instantiate();
  // A transform of type "rect" must give the object a rect transform; the checks below depend on
  // it.
  ASSERT_TRUE(go->rectTransform());
  EXPECT_EQ(go->rectTransform()->sizeDelta(), glm::vec2(20, 10));
  EXPECT_EQ(go->rectTransform()->anchoredPosition, glm::vec2(3, 4));
  auto* h = go->GetComponent<Holder>();
  // Pointer equality: the field shares the cached template instead of holding its own parse.
  EXPECT_EQ(h->spawn, engine::Assets::LoadTemplate("Widget"));
  EXPECT_EQ(h->icon, engine::Assets::BuiltinSprite("White"));
  GameObject* child = engine::Instantiate(h->spawn, go->transform());
  EXPECT_EQ(child->name(), "Widget");
  // An empty template pointer gives a null object and exactly one logged error, even when a parent
  // is passed.
  EXPECT_EQ(engine::Instantiate(std::shared_ptr<engine::Template>(), go->transform()), nullptr);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "the template is none"), 1);
}

}  // namespace
}  // namespace content_test
