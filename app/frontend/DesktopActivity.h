#pragma once
// The phone's activity as `kelvora play` fakes it: a network has rewarded videos ready when the
// configuration handed over by "initAds" (or "refresh") lists placements for them; showing one
// puts a three-second "video" over the game before the reward and the dismissal are sent to the
// "AdsManager" object (the dismissal alone when videos are set to fail); a banner shows as a strip;
// analytics calls go to the log.
#include <string>

#include "app/render/Renderer.h"
#include "engine/platform/Activity.h"
#include "services/AdsConfig.h"

namespace kelvora::app::frontend {

class DesktopActivity : public engine::ActivityObject, public render::Overlay {
 public:
  static constexpr float kVideoSeconds = 3.f;

  /// `failVideos`: every video is dismissed without the reward.
  explicit DesktopActivity(bool failVideos = false) : failVideos_(failVideos) {}

  void Call(std::string_view method, const engine::ActivityArgs& args = {}) override;
  bool CallBool(std::string_view method, const engine::ActivityArgs& args = {}) override;

  /// Moves the video on by `realSeconds`; when it ends, the reward and the dismissal are sent.
  void Tick(float realSeconds);
  bool videoPlaying() const { return videoLeft_ > 0; }
  float videoLeft() const { return videoLeft_; }
  bool bannerShown() const { return banner_; }
  /// The configuration of the last "initAds" or "refresh"; none before (nothing is ready then).
  const Kelvora::Bridge::AdsConfig& adsConfig() const { return config_; }

  void Draw(render::Renderer& renderer) override;

 private:
  bool IsVideoReady(const engine::ActivityArgs& args) const;
  void TakeConfig(std::string_view method, const engine::ActivityArgs& args);

  bool failVideos_;
  Kelvora::Bridge::AdsConfig config_;
  float videoLeft_ = 0;
  std::string videoNetwork_;
  bool banner_ = false;
};

}  // namespace kelvora::app::frontend
