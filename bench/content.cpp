// Copying a 200-object template, beside building the same tree by hand in C++.
#include <benchmark/benchmark.h>

#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/testing/World.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Holds a float, a vector, an int, a string and a reference to another object. TreeJson and
// BuildByHand must fill them with the same values, or the two timings stop being comparable.
struct Mover : engine::Component {
  KV_COMPONENT(Mover)
 public:
  float speed = 0;
  glm::vec3 direction{0.f};
  int hp = 0;
  std::string label;
  engine::Ref<GameObject> group;
};

struct Group : engine::Component {
  KV_COMPONENT(Group)
 public:
  std::vector<engine::Ref<Mover>> members;
  std::string title;
};

// The type string and field names here are the ones TreeJson writes; a rename on one side only
// would leave the JSON naming something this description lacks.
KV_DESCRIBE(Mover, "Bench.Mover", engine::Component) {
  type.Field("speed", &Mover::speed).Field("direction", &Mover::direction).Field("hp", &Mover::hp);
  type.Field("label", &Mover::label).Field("group", &Mover::group);
}
KV_DESCRIBE(Group, "Bench.Group", engine::Component) { type.Field("members", &Group::members).Field("title", &Group::title); }

constexpr int kObjects = 200;
constexpr int kLeavesPerGroup = 10;
constexpr int kGroups = (kObjects - 1) / (kLeavesPerGroup + 1);           // 18 groups of 11 objects
// What the whole groups leave over: 199 - 18 * 11 = 1, so one extra leaf brings the total to 1 +
// 198 + 1 = 200. Other object counts leave 0 to 10.
constexpr int kExtraLeaves = kObjects - 1 - kGroups * (kLeavesPerGroup + 1);  // on the root

// The tree: a root; groups of leaves, each leaf a Mover pointing at its group, each group listing
// its movers; a few leaves straight under the root.
engine::Json TreeJson() {
  engine::Json leaves = engine::Json::array();
  auto leaf = [](int g, int i, const std::string& groupId) {
    engine::Json fields = {{"speed", 1.5 + i}, {"direction", {0, 0, 1}}, {"hp", 10 + i}, {"label", "bot"}};
    // An empty groupId leaves the key out, so the extra leaves are given no group, where
    // BuildByHand passes nullptr.
    if (!groupId.empty()) fields["group"] = {{"ref", groupId}};
    return engine::Json{{"name", "Leaf"},
                        {"id", "m" + std::to_string(g) + "_" + std::to_string(i)},
                        {"transform", {{"localPosition", {i * 0.5, 0, g * 1.0}}}},
                        {"components", {{{"type", "Bench.Mover"}, {"fields", fields}}}}};
  };
  engine::Json children = engine::Json::array();
  for (int g = 0; g < kGroups; ++g) {
    const std::string id = "g" + std::to_string(g);
    engine::Json members = engine::Json::array();
    engine::Json kids = engine::Json::array();
    for (int i = 0; i < kLeavesPerGroup; ++i) {
      kids.push_back(leaf(g, i, id));
      // Must spell the id exactly as leaf does: g = 2, i = 3 gives m2_3 in both places.
      members.push_back({{"ref", "m" + std::to_string(g) + "_" + std::to_string(i)}});
    }
    children.push_back({{"name", "Group"},
                        {"id", id},
                        {"transform", {{"localPosition", {0, 0, g * 2.0}}}},
                        {"components", {{{"type", "Bench.Group"}, {"fields", {{"members", members}, {"title", "lane"}}}}}},
                        {"children", kids}});
  }
  for (int i = 0; i < kExtraLeaves; ++i) children.push_back(leaf(-1, i, ""));
  return engine::Json{{"name", "Level"}, {"children", children}};
}

GameObject* BuildByHand() {
  GameObject* root = GameObject::Create("Level");
  auto leaf = [](Transform* parent, int g, int i, GameObject* group) {
    GameObject* go = GameObject::Create("Leaf", parent);
    go->transform()->localPosition = {i * 0.5f, 0.f, g * 1.0f};
    auto* m = go->AddComponent<Mover>();
    m->speed = 1.5f + static_cast<float>(i);
    m->direction = {0, 0, 1};
    m->hp = 10 + i;
    m->label = "bot";
    m->group = group;
    return m;
  };
  for (int g = 0; g < kGroups; ++g) {
    GameObject* group = GameObject::Create("Group", root->transform());
    group->transform()->localPosition = {0.f, 0.f, g * 2.0f};
    auto* c = group->AddComponent<Group>();
    c->title = "lane";
    // leaf returns the new Mover, so one call both parents the object under the group and supplies
    // the member entry that the JSON spells as a ref.
    for (int i = 0; i < kLeavesPerGroup; ++i) c->members.push_back(leaf(group->transform(), g, i, group));
  }
  for (int i = 0; i < kExtraLeaves; ++i) leaf(root->transform(), -1, i, nullptr);
  return root;
}

// Times only make(). Destroying the tree and running a frame happen while the timer is paused, so
// teardown is not counted as part of the copy.
template <class Make>
void Run(benchmark::State& state, Make make) {
  engine::testing::World world;
  for (auto _ : state) {
    GameObject* copy = make();
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    engine::Destroy(copy);
    world.RunFrames(1);
    state.ResumeTiming();
  }
  // Time per iteration is the time per copy of the whole tree.
  state.counters["objects"] = kObjects;
}

void BM_InstantiateTemplate(benchmark::State& state) {
  auto t = engine::Template::Parse(TreeJson(), "bench/level.json");
  // Rules out comparing unequal trees: a reported problem or a count other than 200 ends the run
  // before any timing.
  if (!t->problems().empty() || t->objectCount() != kObjects) {
    state.SkipWithError("the benchmark template does not parse cleanly");
    return;
  }
  Run(state, [&] { return t->Instantiate(); });
}
// The fixed count also bounds the paused teardown, which the measured time does not show.
BENCHMARK(BM_InstantiateTemplate)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_BuildByHand(benchmark::State& state) { Run(state, [] { return BuildByHand(); }); }
BENCHMARK(BM_BuildByHand)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_ParseTemplate(benchmark::State& state) {
  // Built once ahead of the loop, so the timing covers parsing and not the making of the JSON.
  const engine::Json json = TreeJson();
  for (auto _ : state) benchmark::DoNotOptimize(engine::Template::Parse(json, "bench/level.json"));
}
BENCHMARK(BM_ParseTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
