// Gates, blocks and castles.
#include <string>

#include "core/GameEvent.h"
#include "engine/base/Random.h"
#include "engine/reflect/Handles.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/crowd/Caslte.h"
#include "gameplay/DummyGame.h"
#include "gameplay/crowd/MidBlocks.h"
#include "gameplay/Progress.h"
#include "gameplay/crowd/walls.h"

using engine::GameObject;

KV_DESCRIBE(walls, "walls", engine::Component) {
  type.Field("DoThis", &walls::DoThis);
  type.Field("Number", &walls::Number);
  type.Field("texttoshow", &walls::texttoshow);
}

KV_DESCRIBE(MidBlocks, "MidBlocks", engine::Component) {
  type.Field("blockpowertext", &MidBlocks::blockpowertext);
  type.Field("blockpower", &MidBlocks::blockpower);
  type.Op("reducecount", &MidBlocks::reducecount);
}

KV_DESCRIBE(Caslte, "Caslte", engine::Component) {
  type.Field("casltecounttext", &Caslte::casltecounttext);
  type.Field("casltepower", &Caslte::casltepower);
  type.Field("Casltebots", &Caslte::Casltebots);
  type.Field("spawnwait", &Caslte::spawnwait);
  type.Field("numberofbots", &Caslte::numberofbots);
  type.Field("point", &Caslte::point);
  type.Field("completed", &Caslte::completed);
  type.Op("reducecasltecount", &Caslte::reducecasltecount);
  type.Op("StopWaves", &Caslte::StopWaves);
}

void walls::OnStart() {
  texttoshow = GetComponentInChildren<engine::WorldText>();
  if (!texttoshow) return;
  if (DoThis == ASMD::Mul) texttoshow->text = "x" + std::to_string(Number);
  else if (DoThis == ASMD::Add) texttoshow->text = "+" + std::to_string(Number);
}

int walls::Operation(int count) {
  switch (DoThis) {
    case ASMD::Mul: return count * Number;
    case ASMD::Add: return Number;
  }
  // A value outside the enum adds no bots.
  return 0;
}

void MidBlocks::OnStart() {
  blockpowertext = GetComponentInChildren<engine::WorldText>();
  if (blockpowertext) blockpowertext->text = std::to_string(blockpower);
}

void MidBlocks::reducecount() {
  --blockpower;
  if (blockpowertext) blockpowertext->text = std::to_string(blockpower);
}

void Caslte::OnCreate() {
  if (!instance) instance = this;
}

void Caslte::OnStart() {
  host_ = GameObject::FindObjectOfType<Kelvora::DummyGame>();
  Show();
  // The routine waits before it spawns, so the first defenders appear one spawnwait after the
  // start. The handle is kept because StopWaves needs it.
  wave_ = StartCoroutine(sendbots());
}

void Caslte::Show() {
  if (casltecounttext) casltecounttext->text = std::to_string(casltepower);
}

void Caslte::reducecasltecount() {
  // Hits after the fall are ignored, so the steps below run once per castle. A castle that starts
  // at 0 also stops here and is never marked completed.
  if (casltepower <= 0) return;
  --casltepower;
  Show();
  if (casltepower > 0) return;
  // Comes before the event, so listeners to LevelComplete run after the result has been handed
  // over.
  CompleteCurrentLevel();
  Kelvora::Manager::GameEvent::LevelComplete.Invoke();
  StopWaves();
  // Must be set before the loop, which also visits this castle and would otherwise find it still
  // standing.
  completed = true;
  gamewon = true;
  for (Caslte* castle : GameObject::FindObjectsOfType<Caslte>())
    if (!castle->completed) {
      gamewon = false;
      break;
    }
  // The cannon stops only when no castle is left standing: with two castles, the first fall leaves
  // it firing and the second ends play.
  if (gamewon)
    if (CannonController* cannon = CannonController::instance.get()) cannon->over = true;
}

void Caslte::StopWaves() { StopCoroutine(wave_); }

engine::Coroutine Caslte::sendbots() {
  // One wave per wait, for as long as the routine runs (it is stopped, never ends by itself).
  for (;;) {
    // The interval is read again on each round, so a changed spawnwait applies from the next wait.
    co_await engine::WaitForSeconds(spawnwait);
    const glm::vec3 own = transform()->position();
    // Only x and z are taken from the centre; the height of a defender is the castle's own.
    const glm::vec3 centre = point ? point->transform()->position() : own;
    // A value of 0.5 still sends one defender; 0 or less sends none, though the waits go on.
    for (int i = 0; static_cast<float>(i) < numberofbots; ++i) {
      GameObject* copy = SpawnCopy(Casltebots, own, false);
      // Leaves this wave only; the routine waits and tries again.
      if (!copy) break;
      const float x = engine::Random::Range(centre.x - 0.16f, centre.x + 0.16f);
      const float z = engine::Random::Range(centre.z - 0.15f, centre.z + 0.15f);
      copy->transform()->localPosition = {x, own.y, z};
      copy->SetActive(true);
    }
  }
}
