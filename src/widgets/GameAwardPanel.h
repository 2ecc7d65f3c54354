#pragma once
#include <memory>

#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"

namespace Kelvora::UI {

/// One line of a level's award: the currency's icon and "+" with the amount.
class GameAwardPanel : public engine::Component {
  KV_COMPONENT(GameAwardPanel)
 public:
  /// Set right after the panel is made; shown when it first becomes active.
  void Setup(int count, std::shared_ptr<engine::Sprite> sprite);
  void OnStart() override;

 private:
  int count = 0;
  std::shared_ptr<engine::Sprite> sprite;
};

}  // namespace Kelvora::UI
