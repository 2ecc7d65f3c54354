#pragma once
#include "engine/reflect/Describe.h"

namespace Kelvora {

/// The host of the main scene: loads the game scene when the menu starts a game.
class DummyMain : public engine::Component {
  KV_COMPONENT(DummyMain)
 public:
  void OnStart() override {}
  void OnEnable() override;
  virtual void OnGameStarted();

 private:
  void EnterGame();
};

}  // namespace Kelvora
