#pragma once
#include "engine/reflect/Describe.h"

/// A pick-up on a lane: the first bot to touch it reports `count` of currency `currencyIndex`
/// collected (GameEvent.CurrencyCollected) and the coin disappears. Bots walk on through it.
class Coin : public engine::Component {
  KV_COMPONENT(Coin)
 public:
  int count = 1;
  int currencyIndex = 0;
  void OnTriggerEnter(engine::GameObject* other) override;

 private:
  bool taken_ = false;
};
