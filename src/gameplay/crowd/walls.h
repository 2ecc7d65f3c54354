#pragma once
#include "engine/reflect/Describe.h"
#include "engine/render/WorldText.h"

/// A gate's operation.
enum class ASMD { Add = 0, Mul = 1 };
template <>
struct engine::EnumNames<ASMD> {
  static constexpr const char* const list[] = {"Add", "Mul", nullptr};
  static constexpr const char* const* names = list;
};

/// A gate: shows "+N" or "xN" and tells a launched bot passing its "Wall" colliders how many
/// extra bots to spawn.
class walls : public engine::Component {
  KV_COMPONENT(walls)
 public:
  ASMD DoThis = ASMD::Add;
  int Number = 0;
  engine::Ref<engine::WorldText> texttoshow;

  /// Extra bots for a bot standing for `count`: Mul gives count x Number, Add gives Number.
  int Operation(int count);

  void OnStart() override;
};
