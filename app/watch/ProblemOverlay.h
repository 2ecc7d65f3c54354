#pragma once
#include "app/render/Renderer.h"
#include "app/watch/LiveReload.h"

namespace kelvora::app::watch {

/// Draws the content problems of a live reload over the game while there are any.
class ProblemOverlay : public render::Overlay {
 public:
  explicit ProblemOverlay(const LiveReload& reload) : reload_(reload) {}
  void Draw(render::Renderer& renderer) override;

 private:
  const LiveReload& reload_;
};

}  // namespace kelvora::app::watch
