#include "CrowdFixture.h"

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/WorldText.h"
#include "gameplay/crowd/AttackBot.h"
#include "gameplay/crowd/BlueBots.h"
#include "gameplay/crowd/Bot.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/crowd/MidBlocks.h"
#include "gameplay/crowd/walls.h"

namespace {

using engine::GameObject;

walls* MakeGate(ASMD op, int number, glm::vec3 at) {
  auto* w = CrowdTest::Spawn("templates/crowd/Gate.json", at)->GetComponent<walls>();
  w->DoThis = op;
  w->Number = number;
  return w;
}

std::string Text(const engine::Component* c) {
  return c->GetComponentInChildren<engine::WorldText>()->text;
}

TEST_F(CrowdTest, GateTextsAndOperation) {
  walls* add = MakeGate(ASMD::Add, 3, {0, 0, 0});
  walls* mul = MakeGate(ASMD::Mul, 2, {2, 0, 0});
  walls* odd = MakeGate(static_cast<ASMD>(7), 2, {4, 0, 0});
  odd->GetComponentInChildren<engine::WorldText>()->text = "?";
  world.RunFrames(1);
  EXPECT_EQ(Text(add), "+3");
  EXPECT_EQ(Text(mul), "x2");
  EXPECT_EQ(Text(odd), "?");  // an unknown operation leaves the label as authored
  struct Case {
    walls* gate;
    int count, extra;
  };
  for (const Case& c : {Case{add, 1, 3}, Case{mul, 1, 2}, Case{add, 4, 3}, Case{mul, 4, 8}, Case{odd, 4, 0},
                        Case{mul, 0, 0}})
    EXPECT_EQ(c.gate->Operation(c.count), c.extra);
}

TEST_F(CrowdTest, ALaunchedBotThroughAGateLeavesThreeExtraBots) {
  for (ASMD op : {ASMD::Add, ASMD::Mul}) {
    SCOPED_TRACE(static_cast<int>(op));
    QuietCastle(12.f);
    MakeGate(op, 3, {0, 0, 2});
    MakeGate(ASMD::Mul, 5, {0, 0, 4});  // the launched bot's second gate; extra bots ignore it
    Spawn("templates/crowd/BlueBot.json", {0, 0, 0.5f});
    world.RunSeconds(0.9f);  // through the first gate only
    EXPECT_EQ(Count<BlueBots>(), 1);
    EXPECT_EQ(Count<Bot>(), 3);
    // Every extra bot was made beside the launched bot and keeps its lane.
    const glm::vec3 at = GameObject::FindObjectOfType<BlueBots>()->transform()->position();
    for (Bot* b : GameObject::FindObjectsOfType<Bot>()) EXPECT_NEAR(b->transform()->position().x, at.x, 0.16f + 1e-4f);
    world.RunSeconds(1.2f);
    EXPECT_EQ(Count<Bot>(), 3 + 5);
    for (GameObject* go : GameObject::AllObjects())
      if (!go->transform()->parent()) engine::Destroy(go);
    world.RunFrames(1);
  }
}

// What a launched or extra bot does on touching each kind of object, placed right on it.
TEST_F(CrowdTest, BotContactTable) {
  struct Case {
    const char* bot;
    const char* other;
    bool botStays, otherStays;
    int extraBots;
    const char* counter;  // the other's label afterwards, when it has one
  };
  const Case cases[] = {
      {"BlueBot", "Castle", false, true, 0, "4"},   {"Bot", "Castle", false, true, 0, "4"},
      {"BlueBot", "Mid", false, true, 0, "4"},      {"Bot", "Mid", false, true, 0, "4"},
      {"BlueBot", "RedBot", false, false, 0, ""},   {"Bot", "RedBot", false, false, 0, ""},
      {"BlueBot", "killWall", false, true, 0, ""},  {"Bot", "killWall", false, true, 0, ""},
      {"BlueBot", "Wall", true, true, 2, "+2"},     {"Bot", "Wall", true, true, 0, "+2"},
      {"BlueBot", "Untagged", true, true, 0, ""},   {"Bot", "Untagged", true, true, 0, ""},
  };
  const glm::vec3 at{0, 0, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bot) + " on " + c.other);
    const std::string tag = c.other;
    GameObject* other = nullptr;
    if (tag == "Castle") {
      other = QuietCastle(at.z, 5)->gameObject();
    } else if (tag == "Mid") {
      other = Spawn("templates/crowd/Block.json", at);
      other->GetComponent<MidBlocks>()->blockpower = 5;
    } else if (tag == "RedBot") {
      other = Spawn("templates/crowd/RedBot.json", at);
    } else if (tag == "Wall") {
      other = MakeGate(ASMD::Add, 2, at)->gameObject();
    } else {
      other = GameObject::Create(tag);
      other->SetTag(tag);
      other->transform()->localPosition = at;
      other->AddComponent<engine::BoxCollider>();
    }
    engine::Ref<GameObject> otherRef = other;
    const bool extra = std::string(c.bot) == "Bot";
    engine::Ref<GameObject> bot = Spawn(std::string("templates/crowd/") + c.bot + ".json", at);
    world.RunFrames(4);
    EXPECT_EQ(static_cast<bool>(bot), c.botStays);
    EXPECT_EQ(static_cast<bool>(otherRef), c.otherStays);
    EXPECT_EQ(Count<Bot>() - (extra && c.botStays ? 1 : 0), c.extraBots);
    if (otherRef && *c.counter) {
      auto* label = otherRef->GetComponentInChildren<engine::WorldText>();
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text, c.counter);
    }
    EXPECT_TRUE(fails.empty());
    EXPECT_EQ(completes, 0);
    for (GameObject* go : GameObject::AllObjects())
      if (!go->transform()->parent()) engine::Destroy(go);
    world.RunFrames(1);
  }
}

// Several contacts that begin in one step: each is handled on its own, although the first
// already marked a side for removal at the end of the frame.
TEST_F(CrowdTest, EveryContactOfAStepCountsForObjectsMarkedInIt) {
  struct Piece {
    const char* what;  // "blue" (the bot kind of the run), "RedBot" or "Block"
    float x;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    int blocksLabel;  // what the block, if any, shows afterwards (it started at 5)
  };
  const Case cases[] = {
      {"a defender touched by two bots", {{"RedBot", 0.f}, {"blue", -0.15f}, {"blue", 0.15f}}, 0},
      {"a bot touching two defenders", {{"blue", 0.f}, {"RedBot", -0.15f}, {"RedBot", 0.15f}}, 0},
      {"a bot touching a block and a defender", {{"blue", 0.f}, {"Block", -0.45f}, {"RedBot", 0.15f}}, 4},
  };
  for (const char* blue : {"BlueBot", "Bot"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(blue) + ": " + c.name);
      MidBlocks* block = nullptr;
      for (const Piece& p : c.pieces) {
        const std::string what = p.what == std::string("blue") ? blue : p.what;
        GameObject* go = Spawn("templates/crowd/" + what + ".json", {p.x, 0.f, 2.f});
        if (what == "Block") (block = go->GetComponent<MidBlocks>())->blockpower = 5;
      }
      world.RunFrames(4);
      // Bots and defenders all go; a block stays and counts its one touch.
      EXPECT_EQ(Count<BlueBots>() + Count<Bot>() + Count<AttackBot>(), 0);
      if (block) {
        EXPECT_EQ(Text(block), std::to_string(c.blocksLabel));
      }
      for (GameObject* go : GameObject::AllObjects())
        if (!go->transform()->parent()) engine::Destroy(go);
      world.RunFrames(1);
    }
}

TEST_F(CrowdTest, BlocksCountDownIntoNegativesAndStay) {
  QuietCastle(12.f);
  GameObject* blockObject = Spawn("templates/crowd/Block.json", {0, 0, 3});
  auto* block = blockObject->GetComponent<MidBlocks>();
  block->blockpower = 2;
  world.RunFrames(1);
  EXPECT_EQ(Text(block), "2");
  for (const char* expected : {"1", "0", "-1"}) {
    Spawn("templates/crowd/Bot.json", {0, 0, 2});
    world.RunSeconds(0.8f);
    EXPECT_EQ(Text(block), expected);
    EXPECT_EQ(Count<Bot>(), 0);  // each bot went into the block
  }
  EXPECT_TRUE(blockObject->activeInHierarchy());
  EXPECT_FALSE(blockObject->IsDestroyRequested());
}

TEST_F(CrowdTest, ACastleOfPowerOneFallsOnOneBot) {
  GameObject* cannonObject = Spawn("templates/crowd/Cannon.json", {0, 0, 0});
  Caslte* castle = QuietCastle(3.f, 1);
  castle->spawnwait = 1.5f;
  world.RunFrames(1);
  EXPECT_EQ(castle->casltecounttext->text, "1");
  Spawn("templates/crowd/BlueBot.json", {0, 0, 0.5f});
  world.RunSeconds(1.3f);
  EXPECT_EQ(castle->casltecounttext->text, "0");
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(castle->completed);
  EXPECT_TRUE(cannonObject->GetComponent<CannonController>()->over);
  // No waves any more; later bots change nothing.
  for (int i = 0; i < 3; ++i) Spawn("templates/crowd/Bot.json", {0.2f * i, 0, 1.5f});
  world.RunSeconds(4.f);
  EXPECT_EQ(Count<AttackBot>(), 0);
  EXPECT_EQ(Count<Bot>(), 0);
  EXPECT_EQ(castle->casltepower, 0);
  EXPECT_EQ(completes, 1);
  // The end is reported: a defender reaching the cannon now loses nothing.
  Spawn("templates/crowd/RedBot.json", {0, 0, 0.5f});
  world.RunSeconds(1.f);
  EXPECT_EQ(Count<AttackBot>(), 0);
  EXPECT_TRUE(fails.empty());
}

TEST_F(CrowdTest, TwoCastlesEachReportTheSecondStopsTheCannon) {
  auto* cannon = Spawn("templates/crowd/Cannon.json", {0, 0, 0})->GetComponent<CannonController>();
  Caslte* left = QuietCastle(3.f, 1, -1.f);
  Caslte* right = QuietCastle(3.f, 2, 1.f, "Caslte (1)");
  Spawn("templates/crowd/Bot.json", {-1.f, 0, 1.f});
  world.RunSeconds(1.5f);
  EXPECT_TRUE(left->completed);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(cannon->over);
  Spawn("templates/crowd/Bot.json", {1.f, 0, 1.f});
  world.RunSeconds(1.5f);
  EXPECT_FALSE(right->completed);
  Spawn("templates/crowd/Bot.json", {1.f, 0, 1.f});
  world.RunSeconds(1.5f);
  EXPECT_TRUE(right->completed);
  EXPECT_EQ(completes, 2);
  EXPECT_TRUE(cannon->over);
}

TEST_F(CrowdTest, DefendersAtTheCannonLoseOnceAndAfterALossTheCastleStillFalls) {
  auto* cannon = Spawn("templates/crowd/Cannon.json", {0, 0, 0})->GetComponent<CannonController>();
  Caslte* castle = QuietCastle(6.f, 1);
  castle->spawnwait = 2.f;
  // A bot already on its way in another lane, too far from the defenders to meet them.
  GameObject* late = Spawn("templates/crowd/Bot.json", {0.9f, 0, 0.f});
  late->SetActive(false);
  Spawn("templates/crowd/RedBot.json", {0.f, 0, 1.5f});
  Spawn("templates/crowd/RedBot.json", {0.1f, 0, 2.5f});
  world.RunSeconds(2.5f);
  EXPECT_EQ(fails, (std::vector<std::string>{""}));
  EXPECT_TRUE(cannon->over);
  EXPECT_EQ(Count<AttackBot>(), 0);
  // The waves stopped with the loss.
  world.RunSeconds(3.f);
  EXPECT_EQ(Count<AttackBot>(), 0);
  late->SetActive(true);
  world.RunSeconds(4.f);
  EXPECT_TRUE(castle->completed);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(fails.size(), 1u);
}

TEST_F(CrowdTest, ABotAndADefenderRemoveEachOther) {
  QuietCastle(8.f);
  Spawn("templates/crowd/Cannon.json", {0, 0, 0});
  Spawn("templates/crowd/Bot.json", {0, 0, 1.f});
  Spawn("templates/crowd/RedBot.json", {0.05f, 0, 4.f});
  world.RunSeconds(1.5f);
  EXPECT_EQ(Count<Bot>(), 0);
  EXPECT_EQ(Count<AttackBot>(), 0);
  EXPECT_TRUE(fails.empty());
}

TEST_F(CrowdTest, WaveTimingAndCounts) {
  struct Case {
    float numberofbots;
    int perWave;
  };
  for (const Case& c : {Case{2.5f, 3}, Case{1.f, 1}, Case{0.f, 0}, Case{-1.f, 0}}) {
    SCOPED_TRACE(c.numberofbots);
    Caslte* castle = QuietCastle(8.f, 10);
    castle->spawnwait = 1.f;
    castle->numberofbots = c.numberofbots;
    world.RunFrames(1);  // the routine starts waiting now
    world.RunSeconds(0.95f);
    EXPECT_EQ(Count<AttackBot>(), 0);
    world.RunSeconds(0.1f);
    EXPECT_EQ(Count<AttackBot>(), c.perWave);
    world.RunSeconds(1.f);
    EXPECT_EQ(Count<AttackBot>(), 2 * c.perWave);
    // Around the spawn point: its x +- 0.16, its z +- 0.15 (defenders walk towards -z).
    for (AttackBot* d : GameObject::FindObjectsOfType<AttackBot>())
      EXPECT_NEAR(d->transform()->position().x, castle->point->transform()->position().x, 0.16f + 1e-4f);
    // Empty waves too keep the routine going: a defender comes with the next one.
    castle->numberofbots = 1.f;
    world.RunSeconds(1.f);
    EXPECT_EQ(Count<AttackBot>(), 2 * c.perWave + 1);
    for (GameObject* go : GameObject::AllObjects())
      if (!go->transform()->parent()) engine::Destroy(go);
    world.RunFrames(1);
  }
}

}  // namespace
