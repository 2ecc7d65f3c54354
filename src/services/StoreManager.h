#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::Bridge {

/// The review request: this game's page in the app market, or on the web without the market app.
class StoreManager : public engine::Component {
  KV_COMPONENT(StoreManager)
 public:
  /// Does nothing without the activity or the settings.
  void WriteReview();
};

}  // namespace Kelvora::Bridge
