#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/GameObject.h"

namespace Kelvora::UI {

/// Shows its marker (a badge or dot) while there is something to collect; the base class never
/// has anything, the variants say what counts.
class NotableMarker : public engine::Component {
  KV_COMPONENT(NotableMarker)
 public:
  engine::Ref<engine::GameObject> marker;

  virtual bool notable() const { return false; }
  void OnEnable() override;
  /// The marker is active exactly when notable() holds.
  virtual void UpdateMarker();
};

}  // namespace Kelvora::UI
