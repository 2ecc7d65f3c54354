/*
 * Keeps one promoted app and carries it from data to screen. Creation loads the app, start fetches
 * the pictures it lacks, LoadSprite reads them back from the data folder, and DoView and DoSpread
 * serve the taps. Following an app with a positive step requests the next one; a usable answer is
 * stored, replaces spreadConfig_, starts its downloads and raises SpreadAppUpdated. File names
 * taken from URLs go through CacheName before a picture is written or read, so saving and loading
 * agree on the name.
 */
#include "network/SpreadManager.h"

#include <algorithm>
#include <array>

#include "core/KelvoManager.h"
#include "core/KelvoUtils.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/json/Json.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/Images.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "localization/LocalizationManager.h"
#include "network/SpreadViewController.h"
#include "services/AnalyticsManager.h"
#include "network/WebRequest.h"

namespace Kelvora::Spread {

using Manager::KelvoManager;

KV_DESCRIBE(SpreadManager, "Kelvora.Spread.SpreadManager", engine::Component) {
  type.Field("isSpreadViewing", &SpreadManager::isSpreadViewing);
  type.Field("isMarketInstalled", &SpreadManager::isMarketInstalled);
  type.Op("DoView", &SpreadManager::DoView);
  type.Op("DoSpread", &SpreadManager::DoSpread);
  type.Op("ScreenDismissed", &SpreadManager::ScreenDismissed);
}

namespace {

bool PrefersChinese() {
  auto* loc = KelvoManager::localizationManager();
  // Chinese is the default while there is no localization manager.
  return !loc || loc->isChinese();
}

// A download named like one of these would overwrite the save, the preferences or the device id.
bool IsFrameworkFile(std::string_view name) {
  static const std::array<std::string_view, 3> kOwn = {"kelvora.sav", engine::PrefsStore::kFileName,
                                                       engine::Device::kDeviceIdFile};
  // A prefix match, so names that extend an own file's name, such as "kelvora.sav.bak", are
  // refused too.
  return std::any_of(kOwn.begin(), kOwn.end(), [&](std::string_view own) { return name.starts_with(own); });
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    // Bytes of UTF-8 text from 0x80 up may be negative as plain char and would count as below
    // 0x20; as unsigned they pass.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '/' || c == '\\';
  });
  return plain && !IsFrameworkFile(name);
}

}  // namespace

std::string SpreadManager::GetFileName(const std::string& url) {
  const size_t slash = url.rfind('/');
  // "pics/icon.png" gives "icon.png"; "pics/" has nothing after the slash, so the whole text is
  // taken and its slash then gets it refused.
  std::string name = (slash == std::string::npos || slash + 1 == url.size()) ? url : url.substr(slash + 1);
  return IsSafeFileName(name) ? name : std::string();
}

std::string SpreadManager::CacheName(const std::string& url) {
  std::string name = GetFileName(url);
  // insert reports true only for a URL not seen before, which limits the warning to one per
  // reference; an empty URL is passed over silently.
  if (name.empty() && !url.empty() && refused_.insert(url).second)
    engine::Log::Warning("promotion picture \"" + url + "\" is not kept: its file name is not a plain name");
  return name;
}

std::string SpreadManager::GetAppName() const {
  if (!spreadConfig_) return {};
  return PrefersChinese() ? spreadConfig_->zhName : spreadConfig_->enName;
}

std::shared_ptr<engine::Sprite> SpreadManager::GetAppIcon() {
  return spreadConfig_ ? LoadSprite(spreadConfig_->iconUrl) : nullptr;
}

std::shared_ptr<engine::Sprite> SpreadManager::GetAppCover() {
  if (!spreadConfig_) return nullptr;
  return LoadSprite(PrefersChinese() ? spreadConfig_->converZhUrl : spreadConfig_->converEnUrl);
}

void SpreadManager::OnCreate() {
  views_.Track<SpreadViewController>(isSpreadViewing);
  // Loaded at once rather than at start: the scene that the central manager loads in this frame
  // enables its promotion icons before this component's start, and they show what is here.
  if (KelvoManager::IsInstanceExists()) LoadData();
}

void SpreadManager::OnStart() {
  if (KelvoManager::IsInstanceExists()) VerifySpreadResource();
}

void SpreadManager::LoadData() {
  auto* manager = KelvoManager::instance();
  // Copied before the activity is asked, because the package name in it goes into that question.
  if (const MarketInfo* info = manager ? manager->marketInfo() : nullptr) marketInfo_ = *info;
  if (auto* activity = Utils::KelvoUtils::GetActivityObject())
    isMarketInstalled = activity->CallBool("isPackageInstalled", {marketInfo_.marketPackage});
  // A repeated load starts from none, and the stored app wins over the one in the settings.
  spreadConfig_.reset();
  const std::string stored = engine::Prefs::GetString(PREF_KEY_SPREAD_CONFIG);
  if (!stored.empty()) {
    try {
      spreadConfig_ = engine::FromJson<SpreadConfig>(stored, PREF_KEY_SPREAD_CONFIG);
      return;
    } catch (const std::exception& e) {
      // Only texts that parsed are stored; a damaged one falls back to the settings' app.
      engine::Log::Error(std::string("stored promoted app unreadable: ") + e.what());
    }
  }
  if (const SpreadConfig* fromSettings = manager ? manager->spreadConfig() : nullptr) spreadConfig_ = *fromSettings;
}

void SpreadManager::VerifySpreadResource() {
  if (!spreadConfig_ || IsBuiltin(spreadConfig_->iconUrl)) return;
  auto missing = std::make_shared<std::vector<std::string>>();
  for (const std::string* url : {&spreadConfig_->iconUrl, &spreadConfig_->converEnUrl, &spreadConfig_->converZhUrl}) {
    const std::string name = CacheName(*url);
    // Presence is the whole test, so a changed picture needs a new file name to be fetched again.
    if (name.empty() || engine::Files::Exists(engine::Paths::persistentDataPath() / name)) continue;
    missing->push_back(*url);
  }
  // One after another, so that the pictures arrive in the order they are checked.
  auto next = std::make_shared<std::function<void(size_t)>>();
  *next = [self = engine::Ref<SpreadManager>(this), missing, weak = std::weak_ptr(next)](size_t i) {
    // The function reaches itself through a weak pointer, as a shared one would keep it alive for
    // good. During a download the callback's own shared copy holds it; with two pictures missing
    // it runs for 0, 1 and then 2, where it ends.
    auto again = weak.lock();
    if (!self || !again || i >= missing->size()) return;
    self->DownloadImage((*missing)[i], [again, i] { (*again)(i + 1); });
  };
  (*next)(0);
}

void SpreadManager::DownloadImage(const std::string& url) { DownloadImage(url, {}); }

void SpreadManager::DownloadImage(const std::string& url, std::function<void()> done) {
  auto* web = KelvoManager::webRequest();
  const std::string name = CacheName(url);
  if (!web || name.empty()) return;
  // The callback carries the name and not the manager, so the picture is saved even if the manager
  // is gone by then.
  web->HttpGet(url, {}, [name, done = std::move(done)](const engine::HttpResponse* response) {
    if (response) {
      try {
        engine::Files::WriteAllBytes(engine::Paths::persistentDataPath() / name,
                                     std::vector<uint8_t>(response->bytes().begin(), response->bytes().end()));
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("promotion picture not saved: ") + e.what());
      }
    }
    // Run without an answer and after a failed write too, so one bad picture does not stop the
    // rest.
    if (done) done();
  });
}

std::shared_ptr<engine::Sprite> SpreadManager::LoadSprite(const std::string& url) {
  const std::string name = CacheName(url);
  if (name.empty()) return nullptr;
  if (IsBuiltin(url)) return engine::Assets::Load<engine::Sprite>(name);
  const auto file = engine::Paths::persistentDataPath() / name;
  if (!engine::Files::Exists(file)) return nullptr;
  return engine::Images::MakeSprite(engine::Images::Load(file));
}

void SpreadManager::ReportSpread(const std::string& type, const std::string& name) {
  if (auto* analytics = KelvoManager::analyticsManager()) analytics->CustomEvent("spread", {{"type", type}, {"name", name}});
}

void SpreadManager::DoView() {
  if (isSpreadViewing) return;
  ReportSpread("view", GetAppName());
  auto* manager = KelvoManager::instance();
  const auto prefab = manager && manager->gameSettings ? manager->gameSettings->spreadViewScreenPrefab : nullptr;
  // Without a view to show the tap is spent all the same, quietly: the in-place panel needs none.
  if (!prefab) {
    isSpreadViewing = true;
    return;
  }
  views_.SetCanvas(manager->UICanvas ? manager->UICanvas->transform() : nullptr);
  if (auto view = views_.Open<SpreadViewController>(prefab); view.controller) view.controller->Setup(GetAppCover());
}

void SpreadManager::DoSpread() {
  // Reported ahead of the check, so a tap with no app counts too, under an empty name.
  ReportSpread("spread", GetAppName());
  if (!spreadConfig_) return;
  engine::Device::OpenURL(isMarketInstalled ? spreadConfig_->marketUrl : spreadConfig_->marketWebUrl);
  // A step of 0 or less ends the sequence, and the same app stays promoted.
  if (spreadConfig_->step > 0) RequestNextSpreadApp();
}

void SpreadManager::RequestNextSpreadApp() {
  auto* web = KelvoManager::webRequest();
  auto* manager = KelvoManager::instance();
  if (!web || !manager || !spreadConfig_) return;
  const std::string query = "marketId=" + marketInfo_.marketId + "&spreadStep=" + std::to_string(spreadConfig_->step);
  web->HttpGet(manager->spreadHostUrl(), query, [self = engine::Ref<SpreadManager>(this)](const engine::HttpResponse* r) {
    // A manager destroyed during the wait, or a null response, leaves the stored app as it is.
    if (self && r) self->OnSpreadAppReceived(std::string(r->text()));
  });
}

void SpreadManager::OnSpreadAppReceived(const std::string& text) {
  if (text.empty()) return;
  // Read into a local first, so a text that fails leaves the current app untouched.
  SpreadConfig received;
  try {
    // Only an object is a record: "null" or a list would otherwise read as an empty app.
    if (!engine::ParseJson(text, "promoted app").is_object()) {
      engine::Log::Error("promoted app ignored: the answer is not a JSON object");
      return;
    }
    received = engine::FromJson<SpreadConfig>(text, "promoted app");
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("promoted app ignored: ") + e.what());
    return;
  }
  engine::Prefs::SetString(PREF_KEY_SPREAD_CONFIG, text);
  spreadConfig_ = std::move(received);
  VerifySpreadResource();
  // Raised after spreadConfig_ is replaced, because listeners read the new app back through the
  // manager.
  SpreadAppUpdated.Invoke();
}

// Without this message isSpreadViewing would stay set and DoView would keep returning early.
void SpreadManager::ScreenDismissed(engine::Object* obj) { views_.Dismissed(obj); }

}  // namespace Kelvora::Spread
