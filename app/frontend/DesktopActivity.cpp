/*
 * Stands in for the phone's ad and analytics services. A configuration passed to initAds or
 * refresh decides which networks have a video ready; showing one starts a countdown that Tick runs
 * down, after which the result is sent back to the game's AdsManager. Draw paints the same state
 * over the picture. A started video ends only through Tick, so the owner has to call it as time
 * passes.
 */
#include "app/frontend/DesktopActivity.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace kelvora::app::frontend {

namespace {

bool IsAnalytics(std::string_view m) {
  return m == "customEvent" || m == "missionBegin" || m == "missionComplete" || m == "missionFail";
}

}  // namespace

// The member is assigned only after parsing succeeds, so a broken configuration leaves the
// previous one in force.
void DesktopActivity::TakeConfig(std::string_view method, const engine::ActivityArgs& args) {
  if (args.empty() || !args[0].IsString()) {
    engine::Log::Warning("desktop activity: " + std::string(method) + " without a configuration");
    return;
  }
  try {
    config_ = engine::FromJson<Kelvora::Bridge::AdsConfig>(args[0].AsString(), method);
    engine::Log::Info("desktop activity: " + std::string(method) + " with " + std::to_string(config_.adsDatas.size()) +
                      " network(s), version " + std::to_string(config_.version));
  } catch (const std::exception& e) {
    engine::Log::Error("desktop activity: " + std::string(method) + " could not be read, the ads stay as they were: " + e.what());
  }
}

// The first entry with the given key decides; a later duplicate is not looked at. Nothing is ready
// while a video is showing.
bool DesktopActivity::IsVideoReady(const engine::ActivityArgs& args) const {
  if (videoPlaying() || args.empty() || !args[0].IsString()) return false;
  for (const auto& data : config_.adsDatas)
    if (data.key == args[0].AsString()) return !data.rewardedVideoAds.adsIds.empty();
  return false;
}

// A second video request during playback returns early, leaving the running countdown and its
// network untouched.
void DesktopActivity::Call(std::string_view method, const engine::ActivityArgs& args) {
  const std::string line = engine::LoggingActivity::Line(method, args);
  if (method == "initAds" || method == "refresh") {
    TakeConfig(method, args);
  } else if (method == "showRewardedVideoAd") {
    if (videoPlaying()) {
      engine::Log::Warning("desktop activity: a video is already showing; " + line + " ignored");
      return;
    }
    videoLeft_ = kVideoSeconds;
    // Kept because the messages at the end must name the network; without a string argument it is
    // empty.
    videoNetwork_ = !args.empty() && args[0].IsString() ? args[0].AsString() : std::string();
    engine::Log::Info("desktop activity: rewarded video " + line);
  } else if (method == "showBannerAd") {
    banner_ = true;
    engine::Log::Info("desktop activity: banner " + line);
  } else if (method == "hideBannerAd") {
    banner_ = false;
    engine::Log::Info("desktop activity: banner hidden");
  } else if (IsAnalytics(method)) {
    engine::Log::Info("analytics: " + line);
  } else {
    engine::Log::Info("desktop activity: " + line);
  }
}

// The two ad queries are answered without a log line. Any other method is logged and answered
// false.
bool DesktopActivity::CallBool(std::string_view method, const engine::ActivityArgs& args) {
  bool answer = false;
  if (method == "isRewardedVideoAdReady") answer = IsVideoReady(args);
  else if (method == "isBannerAdShown") answer = banner_;
  if (method != "isRewardedVideoAdReady" && method != "isBannerAdShown")
    engine::Log::Info("desktop activity: " + engine::LoggingActivity::Line(method, args) + " -> " + (answer ? "true" : "false"));
  return answer;
}

void DesktopActivity::Tick(float realSeconds) {
  if (!videoPlaying()) return;
  videoLeft_ -= realSeconds;
  if (videoLeft_ > 0) return;
  // Cleared before the messages go out, so code reacting to them can start another video without
  // being refused.
  videoLeft_ = 0;
  // The reward goes out before the dismissal; a failing video sends the dismissal alone.
  if (!failVideos_) engine::ActivityBridge::SendMessage("AdsManager", "OnRewardedVideoAdDidRewardUser", videoNetwork_);
  engine::ActivityBridge::SendMessage("AdsManager", "OnRewardedVideoAdDismissed", videoNetwork_);
}

void DesktopActivity::Draw(render::Renderer& r) {
  const glm::vec2 size(r.size());
  if (banner_) {
    // 6% of the height but at least 40 pixels: a height of 960 gives 57.6, and 500 gives 40
    // instead of 30.
    const float h = std::max(40.f, size.y * 0.06f);
    r.FillRect({0, size.y - h, size.x, h}, {0.12f, 0.12f, 0.14f, 0.92f});
    r.DrawLabel("Banner ad", {size.x / 2, size.y - h / 2}, h * 0.45f, {0.85f, 0.85f, 0.85f, 1});
  }
  if (!videoPlaying()) return;
  // Opaque and drawn after the banner, so the video covers it.
  r.FillRect({0, 0, size.x, size.y}, {0.04f, 0.04f, 0.06f, 1});
  const float unit = std::min(size.x, size.y);
  r.DrawLabel("Rewarded video", {size.x / 2, size.y * 0.36f}, unit * 0.08f, {1, 1, 1, 1});
  // Rounded up, so 2.3 seconds left shows 3 and the count does not reach 0 while the video plays.
  const int seconds = static_cast<int>(std::ceil(videoLeft_));
  r.DrawLabel(std::to_string(seconds), {size.x / 2, size.y * 0.5f}, unit * 0.3f, {1.f, 0.82f, 0.25f, 1});
  const float barW = size.x * 0.7f, barH = std::max(6.f, unit * 0.02f);
  const float x = (size.x - barW) / 2, y = size.y * 0.64f;
  r.FillRect({x, y, barW, barH}, {0.3f, 0.3f, 0.35f, 1});
  // Fills as time passes: with a quarter of the time left, three quarters of the bar are lit.
  r.FillRect({x, y, barW * (1.f - videoLeft_ / kVideoSeconds), barH}, {1.f, 0.82f, 0.25f, 1});
  r.DrawLabel(failVideos_ ? "it ends without the reward" : "the reward follows when it ends", {size.x / 2, size.y * 0.7f}, unit * 0.04f, {0.7f, 0.7f, 0.75f, 1});
}

}  // namespace kelvora::app::frontend
