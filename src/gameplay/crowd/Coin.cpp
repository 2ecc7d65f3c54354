/*
 * Lets the first bot that touches the coin, launched or extra, report its value, then removes the
 * coin; other objects pass without effect.
 */
#include "gameplay/crowd/Coin.h"

#include "core/GameEvent.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/GameObject.h"
#include "gameplay/crowd/BlueBots.h"
#include "gameplay/crowd/Bot.h"

KV_DESCRIBE(Coin, "Coin", engine::Component) {
  type.Field("count", &Coin::count);
  type.Field("currencyIndex", &Coin::currencyIndex);
}

void Coin::OnTriggerEnter(engine::GameObject* other) {
  // Several bots can reach it in one step; it counts once.
  if (taken_) return;
  if (!other->GetComponent<BlueBots>() && !other->GetComponent<Bot>()) return;
  // Set before the event and the removal, so further contacts are already turned away.
  taken_ = true;
  Kelvora::Manager::GameEvent::CurrencyCollected.Invoke(count, currencyIndex);
  engine::Destroy(gameObject());
}
