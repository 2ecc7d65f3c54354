#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::Shop {
class Item;
}

/// Shows the item activated last, of any category; nothing before the first activation.
class PlayerPreview : public engine::Component {
  KV_COMPONENT(PlayerPreview)
 public:
  engine::Ref<engine::Transform> itemRoot;

  void OnEnable() override;

 private:
  void OnItemUpdated(Kelvora::Shop::Item* item);
};
