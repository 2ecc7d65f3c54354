/*
 * Checks how engine::Assets turns names into objects: the tests write files into the fixture's
 * content folder, load them by type, and look at the values, the sharing and the errors. Loading a
 * name twice gives the same object as long as the content root stays the same. Load logs a
 * failure, TryLoad hands the reason back in a string, and faults in record files are collected as
 * Problem entries. The last test follows build.json into the scene manager.
 */
#include "ContentFixture.h"
#include "engine/content/BuildList.h"
#include "engine/platform/Images.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Runtime.h"

namespace content_test {

/// A settings-like record in a file of its own.
struct Tuning {
  KV_RECORD(Tuning)
  std::string title = "untitled";
  int lives = 3;
  std::shared_ptr<engine::Template> screen;
  std::vector<std::shared_ptr<Stats>> levels;  // by file, or inline
};
// Ties the JSON keys to members and gives the record the name that "$type" is compared with. A new
// member needs a Field here before a file can set it.
KV_DESCRIBE_RECORD(Tuning, "ContentTest.Tuning") {
  type.Field("title", &Tuning::title).Field("lives", &Tuning::lives).Field("screen", &Tuning::screen).Field("levels", &Tuning::levels);
}

/// A type whose owner plugs its own loader in.
struct Palette {
  // One entry for each line of the file; the loader registered below treats a file without lines
  // as a failure.
  std::vector<std::string> colours;
};

namespace {

using engine::Assets;

TEST_F(ContentTest, SpritesComeFromArtOrTheBuiltIns) {
  engine::Texture tex;
  tex.width = 2;
  tex.height = 3;
  // Four bytes for each pixel, so a picture of 2 by 3 takes 24.
  tex.rgba.assign(2 * 3 * 4, 200);
  std::filesystem::create_directories(world.contentDir() / "art" / "ui");
  ASSERT_TRUE(engine::Images::WritePng(tex, world.contentDir() / "art" / "ui" / "coin.png"));

  auto coin = Assets::Load<engine::Sprite>("ui/coin");
  ASSERT_TRUE(coin);
  ASSERT_TRUE(coin->texture);
  EXPECT_EQ(coin->texture->width, 2);
  EXPECT_EQ(coin->texture->height, 3);
  EXPECT_EQ(coin, Assets::Load<engine::Sprite>("ui/coin"));  // cached
  // The extension may be given or left out.
  EXPECT_TRUE(Assets::Load<engine::Sprite>("ui/coin.png"));

  auto white = Assets::Load<engine::Sprite>("White");
  ASSERT_TRUE(white);
  // A sprite can exist without a texture, so code that draws one has to test the pointer first.
  EXPECT_FALSE(white->texture);
  EXPECT_EQ(white, Assets::BuiltinSprite("White"));
  EXPECT_EQ(Assets::BuiltinSprite("ui/coin"), nullptr);  // a file is no built-in

  std::string error;
  EXPECT_FALSE(Assets::TryLoad<engine::Sprite>("nosuch", error));
  EXPECT_NE(error.find("no file art/nosuch"), std::string::npos);
  EXPECT_FALSE(Assets::TryLoad<engine::Sprite>("../outside", error));  // names stay inside the root

  Write("art/broken.png", "not a picture");
  EXPECT_FALSE(Assets::TryLoad<engine::Sprite>("broken", error));
  EXPECT_NE(error.find("broken"), std::string::npos);
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error), 0);  // the decoder's reason went into `error`
}

TEST_F(ContentTest, FontsAreMappedByNameInFontsJson) {
  // These bytes are no real font and the load still succeeds: a Font holds the path of an existing
  // file, and its content is not parsed at this point.
  Write("fonts/Mine.ttf", "font bytes");
  Write("fonts.json", R"({"Latin": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Mine": "fonts/Mine.ttf",
                           "Gone": "fonts/Gone.ttf"})");
  // An absolute path is kept as it stands, so this part needs that file on the machine; the
  // relative path of "Mine" is joined to the content folder.
  auto latin = Assets::Load<engine::Font>("Latin");
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->file, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  auto mine = Assets::Load<engine::Font>("Mine");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->file, world.contentDir() / "fonts/Mine.ttf");
  std::string error;
  // Two separate failures: "Gone" is mapped to a file that is not there, while "Fancy" has no
  // mapping, and its message says what to add.
  EXPECT_FALSE(Assets::TryLoad<engine::Font>("Gone", error));
  EXPECT_NE(error.find("does not exist"), std::string::npos);
  EXPECT_FALSE(Assets::TryLoad<engine::Font>("Fancy", error));
  EXPECT_NE(error.find("add \"Fancy\""), std::string::npos);
}

TEST_F(ContentTest, TextAssetsComeFromTextOrSettings) {
  // The escape \xBF ends at the h because that is no hex digit. A text beginning with a letter
  // from a to f would be read as part of the escape.
  Write("text/readme.txt", "\xEF\xBB\xBFhello");
  Write("settings/localization/English.json", R"({"items": []})");
  auto readme = Assets::Load<engine::TextAsset>("readme");
  ASSERT_TRUE(readme);
  EXPECT_EQ(readme->text, "hello");  // without the byte-order mark
  // A name may hold folders, which are looked up below settings; the asset's own name keeps only
  // the last part.
  auto english = Assets::Load<engine::TextAsset>("localization/English");
  ASSERT_TRUE(english);
  EXPECT_EQ(english->name, "English");
  EXPECT_EQ(english->text, R"({"items": []})");
  EXPECT_FALSE(Assets::Load<engine::TextAsset>("nothing"));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "text \"nothing\" not found"), 1);
}

TEST_F(ContentTest, RecordFilesAreLoadedOnceAndShared) {
  Write("templates/Widget.json", R"({"name": "Widget"})");
  Write("settings/levels/One.json", R"({"power": 7})");
  // The levels mix a file path, an inline record and the same path without its extension. The
  // first and third have to resolve to one object.
  Write("settings/Tuning.json", R"({"$type": "ContentTest.Tuning", "title": "Crowd", "screen": "Widget",
      "levels": ["settings/levels/One.json", {"power": 9}, "settings/levels/One"]})");
  auto a = Assets::LoadRecord<Tuning>("settings/Tuning.json");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, Assets::LoadRecord<Tuning>("settings/Tuning.json"));
  EXPECT_EQ(a->title, "Crowd");
  EXPECT_EQ(a->lives, 3);  // missing: stays as it was
  // A template named in a field is the same shared object that LoadTemplate returns.
  EXPECT_EQ(a->screen, Assets::LoadTemplate("Widget"));
  ASSERT_EQ(a->levels.size(), 3u);
  EXPECT_EQ(a->levels[0]->power, 7);
  EXPECT_EQ(a->levels[1]->power, 9);
  EXPECT_EQ(a->levels[0], a->levels[2]);  // one file, one shared record

  // A field that does not read is reported; the others still load.
  Write("settings/Bad.json", R"({"$type": "ContentTest.Stats", "title": 1, "lives": "many"})");
  std::vector<engine::Problem> problems;
  std::shared_ptr<Tuning> bad;
  // Problems runs the callback and returns what was reported meanwhile; the record itself comes
  // out through the captured variable.
  problems = Problems([&] { bad = Assets::LoadRecord<Tuning>("settings/Bad.json"); });
  ASSERT_TRUE(bad);
  // One problem for each fault: "$type" names another record type, title is a number and lives is
  // a string. Even the wrong type does not stop the load.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].field, "$type");
  EXPECT_EQ(problems[1].field, "title");
  EXPECT_EQ(problems[2].field, "lives");
  EXPECT_EQ(problems[2].file, "settings/Bad.json");

  // Unlike a bad field, a missing file or invalid JSON gives no record at all.
  EXPECT_FALSE(Assets::LoadRecord<Tuning>("settings/Missing.json"));
  Write("settings/Broken.json", "{");
  EXPECT_FALSE(Assets::LoadRecord<Tuning>("settings/Broken.json"));
  EXPECT_EQ(world.CountLog(engine::LogLevel::Error, "settings/Broken.json: not valid JSON"), 1);
}

TEST_F(ContentTest, AnotherTypesLoaderPlugsIn) {
  // Static, so that the loader below can count its runs without capturing anything.
  static int loads = 0;
  // The arguments give the kind's name, its folder and its extensions, so the name "warm" leads to
  // palettes/warm.txt.
  Assets::RegisterFileLoader<Palette>("palette", "palettes", {".txt"},
                                      [](const std::filesystem::path& file, std::string_view, std::string& error) -> std::shared_ptr<Palette> {
                                        ++loads;
                                        std::ifstream in(file);
                                        auto p = std::make_shared<Palette>();
                                        for (std::string line; std::getline(in, line);) p->colours.push_back(line);
                                        // A loader signals failure by returning null and puts the
                                        // reason into error.
                                        if (p->colours.empty()) error = "an empty palette";
                                        return p->colours.empty() ? nullptr : p;
                                      });
  Write("palettes/warm.txt", "red\norange\n");
  auto warm = Assets::Load<Palette>("warm");
  ASSERT_TRUE(warm);
  EXPECT_EQ(warm->colours.size(), 2u);
  Assets::Load<Palette>("warm");
  EXPECT_EQ(loads, 1);
  bool listed = false;
  for (const auto& kind : Assets::FileKinds()) listed = listed || kind.kind == "palette";
  EXPECT_TRUE(listed);

  // A new root is new content: the cache does not outlive it.
  engine::Paths::SetContentRoot(world.dataDir());
  // The data folder holds no such palette, so a hit here could only come from the old root's
  // cache.
  EXPECT_FALSE(Assets::Load<Palette>("warm"));
  // Going back is a change of root too: the file is read again and loads rises from 1 to 2.
  Assets::SetRoot(world.contentDir());
  EXPECT_TRUE(Assets::Load<Palette>("warm"));
  EXPECT_EQ(loads, 2);
}

TEST_F(ContentTest, BuildListFillsTheSceneManager) {
  Write("build.json", R"({"scenes": [{"name": "First", "file": "scenes/First.json"},
                                     {"name": "Second", "file": "scenes/Second.json"}]})");
  // A scene file is either a bare list of root objects, as here, or an object with an "objects"
  // list, as in Second.json.
  Write("scenes/First.json", R"([{"name": "A"}, {"name": "B"}])");
  Write("scenes/Second.json", R"({"objects": [{"name": "C"}]})");
  auto& scenes = world.runtime().scenes();
  ASSERT_TRUE(engine::InstallBuildList(scenes));
  EXPECT_EQ(scenes.sceneCountInBuildSettings(), 2);
  EXPECT_EQ(scenes.IndexOf("Second"), 1);
  world.runtime().LoadFirstScene(0);
  EXPECT_TRUE(engine::GameObject::Find("A"));
  EXPECT_TRUE(engine::GameObject::Find("B"));
  // The result is checked after one frame. A is gone by then, so Second has replaced First and was
  // not added to it.
  scenes.LoadScene("Second");
  world.RunFrames(1);
  EXPECT_EQ(scenes.activeSceneName(), "Second");
  EXPECT_FALSE(engine::GameObject::Find("A"));
  EXPECT_TRUE(engine::GameObject::Find("C"));

  // Two faults in three entries: X has no file, and the second Y repeats a name. The first Y wins,
  // so scenes/Z.json is dropped. Neither Y.json nor Z.json was written, and reading the list does
  // not report that.
  Write("build.json", R"({"scenes": [{"name": "X"}, {"name": "Y", "file": "scenes/Y.json"}, {"name": "Y", "file": "scenes/Z.json"}]})");
  std::vector<engine::Problem> problems;
  auto entries = engine::ReadBuildList(&problems);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].file, "scenes/Y.json");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].field, "scenes[0]");
  EXPECT_NE(problems[1].message.find("listed twice"), std::string::npos);
}

}  // namespace
}  // namespace content_test
