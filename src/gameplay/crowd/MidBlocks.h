#pragma once
#include "engine/reflect/Describe.h"
#include "engine/render/WorldText.h"

/// A block in the bots' way: every bot touching it lowers its counter by one, into negatives too.
class MidBlocks : public engine::Component {
  KV_COMPONENT(MidBlocks)
 public:
  engine::Ref<engine::WorldText> blockpowertext;
  int blockpower = 0;

  void reducecount();

  void OnStart() override;
};
