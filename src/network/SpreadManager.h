#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Texture.h"
#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"
#include "network/SpreadConfig.h"
#include "ui/ScreenHost.h"

namespace Kelvora::Spread {

/// Promotes another app: keeps the promoted app (from the settings, or the last one the
/// cross-promotion endpoint sent), caches its pictures in the persistent data folder, opens the
/// promotion view and follows a tap to the app's page. Sits on the central manager's object.
class SpreadManager : public engine::Component {
  KV_COMPONENT(SpreadManager)
 public:
  /// Raised after a newly received promoted app has been stored.
  static inline engine::Event<> SpreadAppUpdated;
  /// Preference key of the raw JSON text of the last received promoted app.
  static inline const std::string PREF_KEY_SPREAD_CONFIG = "PREF_KEY_SPREAD_CONFIG";

  const MarketInfo& marketInfo() const { return marketInfo_; }
  /// The promoted app; none when the settings carry none.
  const SpreadConfig* spreadConfig() const { return spreadConfig_ ? &*spreadConfig_ : nullptr; }
  bool isSpreadViewing = false;
  /// The market app is installed; false without the activity.
  bool isMarketInstalled = false;

  std::string GetAppName() const;
  std::shared_ptr<engine::Sprite> GetAppIcon();
  std::shared_ptr<engine::Sprite> GetAppCover();
  /// Opens the promotion view unless one is open.
  void DoView();
  /// Opens the promoted app's page; a positive step also asks for the app that follows.
  void DoSpread();
  /// The dismissal message of screens: a closing promotion view clears isSpreadViewing.
  void ScreenDismissed(engine::Object* obj);

  /// The name a picture reference is cached under: the text after the last "/" (the reference
  /// itself without one). Empty for a name that is unsafe as a file of the data folder: "", ".",
  /// "..", a path separator, a NUL or other control character, over 255 bytes, or one of the
  /// framework's own files there.
  static std::string GetFileName(const std::string& url);
  /// A reference without "/" names a built-in picture.
  static bool IsBuiltin(const std::string& url) { return url.find('/') == std::string::npos; }

  void LoadData();
  /// Downloads the promoted app's pictures that are URLs and not yet cached.
  void VerifySpreadResource();
  void DownloadImage(const std::string& url);
  /// The same, calling `done` once the answer (or the failure) is in.
  void DownloadImage(const std::string& url, std::function<void()> done);
  /// The built-in picture, or the cached file decoded (PNG or JPEG); none when there is neither.
  std::shared_ptr<engine::Sprite> LoadSprite(const std::string& url);
  void RequestNextSpreadApp();

  /// One "spread" analytics event of the given type ("view" or "spread") for the promoted app.
  static void ReportSpread(const std::string& type, const std::string& name);

  void OnCreate() override;
  void OnStart() override;

 private:
  /// GetFileName, with one warning per refused reference.
  std::string CacheName(const std::string& url);
  void OnSpreadAppReceived(const std::string& text);

  /// The promotion view, one at a time; its "ScreenDismissed" lowers isSpreadViewing.
  UI::ScreenHost views_;
  MarketInfo marketInfo_;
  std::optional<SpreadConfig> spreadConfig_;
  std::set<std::string> refused_;
};

}  // namespace Kelvora::Spread
