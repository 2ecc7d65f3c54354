#pragma once
// The phone's activity as `kelvora play` fakes it: rewarded videos are always ready, and showing
// one puts a three-second "video" over the game before the reward and the dismissal are sent to
// the "AdsManager" object; a banner shows as a strip; analytics calls go to the log.
#include <string>

#include "app/render/Renderer.h"
#include "engine/platform/Activity.h"

namespace kelvora::app::frontend {

class DesktopActivity : public engine::ActivityObject, public render::Overlay {
 public:
  static constexpr float kVideoSeconds = 3.f;

  void Call(std::string_view method, const engine::ActivityArgs& args = {}) override;
  bool CallBool(std::string_view method, const engine::ActivityArgs& args = {}) override;

  /// Moves the video on by `realSeconds`; when it ends, the reward and the dismissal are sent.
  void Tick(float realSeconds);
  bool videoPlaying() const { return videoLeft_ > 0; }
  float videoLeft() const { return videoLeft_; }
  bool bannerShown() const { return banner_; }

  void Draw(render::Renderer& renderer) override;

 private:
  float videoLeft_ = 0;
  std::string videoNetwork_;
  bool banner_ = false;
};

}  // namespace kelvora::app::frontend
