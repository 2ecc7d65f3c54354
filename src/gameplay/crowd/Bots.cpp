// The three kinds of bots: launched, extra and defender.
#include "engine/base/Random.h"
#include "engine/reflect/Handles.h"
#include "gameplay/crowd/AttackBot.h"
#include "gameplay/crowd/BlueBots.h"
#include "gameplay/crowd/Bot.h"
#include "gameplay/crowd/CannonController.h"
#include "gameplay/crowd/Caslte.h"
#include "gameplay/DummyGame.h"
#include "gameplay/crowd/MidBlocks.h"
#include "gameplay/crowd/walls.h"
#include "core/GameEvent.h"

using engine::GameObject;

KV_DESCRIBE(BlueBots, "BlueBots", engine::Component) {
  type.Field("navMeshAgent", &BlueBots::navMeshAgent);
  type.Field("Target", &BlueBots::Target);
  type.Field("collider", &BlueBots::collider);
  type.Field("subbots", &BlueBots::subbots);
  type.Field("numofbotthishave", &BlueBots::numofbotthishave);
  type.Op("addbots", &BlueBots::addbots);
}

KV_DESCRIBE(Bot, "Bot", engine::Component) {
  type.Field("Target", &Bot::Target);
  type.Field("navMeshAgent", &Bot::navMeshAgent);
}

KV_DESCRIBE(AttackBot, "AttackBot", engine::Component) {
  type.Field("cannon", &AttackBot::cannon);
  type.Field("navMeshAgent", &AttackBot::navMeshAgent);
}

namespace {

// Keeps the lane and the height: only the depth comes from the target.
void WalkTo(engine::Component& self, engine::NavAgent* agent, GameObject* target) {
  // Without an agent or a target no destination is set. The destination is given once, at start,
  // and does not follow a target that moves later.
  if (!agent || !target) return;
  const glm::vec3 own = self.transform()->position();
  agent->SetDestination({own.x, own.y, target->transform()->position().z});
}

// Contacts shared by launched and extra bots; gates are handled by the caller.
void CommonContacts(engine::Component& self, GameObject* other) {
  if (other->CompareTag("Castle")) {
    // The bot is used up on a "Castle" object even if that object has no Caslte component to count
    // the hit.
    if (auto* castle = other->GetComponent<Caslte>()) castle->reducecasltecount();
    engine::Destroy(self.gameObject());
  }
}

// Kept apart from CommonContacts so that a launched bot can handle its gate between the two; an
// extra bot calls them back to back.
void LaterContacts(engine::Component& self, GameObject* other) {
  if (other->CompareTag("RedBot")) {
    // One for one: the defender and the bot that met it both go.
    engine::Destroy(other);
    engine::Destroy(self.gameObject());
  }
  if (other->CompareTag("Mid")) {
    if (auto* block = other->GetComponent<MidBlocks>()) block->reducecount();
    engine::Destroy(self.gameObject());
  }
  if (other->CompareTag("killWall")) engine::Destroy(self.gameObject());
}

}  // namespace

void BlueBots::OnStart() {
  navMeshAgent = GetComponent<engine::NavAgent>();
  Target = FindCastleTarget();
  WalkTo(*this, navMeshAgent.get(), Target.get());
  // Overrides a value set on the template. A launched bot therefore reaches its first gate as 1,
  // and a gate with Mul and Number 3 adds 3 bots to it.
  numofbotthishave = 1;
}

void BlueBots::OnTriggerEnter(GameObject* other) {
  CommonContacts(*this, other);
  // The tag is on the collider that was touched, while the gate component may sit on a parent. The
  // bot survives the gate and walks on beside its copies.
  if (other->CompareTag("Wall"))
    if (auto* gate = other->GetComponentInParent<walls>()) addbots(gate->Operation(numofbotthishave));
  LaterContacts(*this, other);
}

// A count of zero or less spawns nothing. Each copy is placed while inactive and only then
// switched on, so it starts from its scattered position.
void BlueBots::addbots(int count) {
  const glm::vec3 own = transform()->position();
  for (int i = 0; i < count; ++i) {
    GameObject* copy = SpawnCopy(subbots, own, false);
    if (!copy) return;
    const float x = engine::Random::Range(own.x - 0.16f, own.x + 0.16f);
    const float z = engine::Random::Range(own.z - 0.15f, own.z + 0.15f);
    // World coordinates can go into localPosition because SpawnCopy makes root objects.
    copy->transform()->localPosition = {x, own.y, z};
    copy->SetActive(true);
  }
}

void Bot::OnStart() {
  Target = FindCastleTarget();
  navMeshAgent = GetComponent<engine::NavAgent>();
  WalkTo(*this, navMeshAgent.get(), Target.get());
}

void Bot::OnTriggerEnter(GameObject* other) {
  CommonContacts(*this, other);
  LaterContacts(*this, other);
}

void AttackBot::OnStart() {
  cannon = GameObject::FindWithTag("Player");
  navMeshAgent = GetComponent<engine::NavAgent>();
  host_ = GameObject::FindObjectOfType<Kelvora::DummyGame>();
  over_ = true;
  WalkTo(*this, navMeshAgent.get(), cannon.get());
}

// Several defenders may arrive, but the failure is reported once: the first finds the cannon's
// over_ set and clears it. After a win the cannon's own update clears over_, so a defender
// arriving later than that reports no failure either. Without a cannon the waves still stop, but
// no event goes out.
void AttackBot::OnTriggerEnter(GameObject* other) {
  if (!other->CompareTag("Player")) return;
  CannonController* player = CannonController::instance.get();
  if (player) player->over = true;
  for (Caslte* castle : GameObject::FindObjectsOfType<Caslte>()) castle->StopWaves();
  if (player && player->over_) {
    Kelvora::Manager::GameEvent::LevelFail.Invoke("");
    player->over_ = false;
  }
  engine::Destroy(gameObject());
}
