#include "core/CustomSettings.h"

#include <filesystem>

#include "core/KelvoManager.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/platform/Paths.h"
#include "network/WebRequest.h"

namespace Kelvora::Manager {

KV_DESCRIBE_RECORD(CustomSettings, "Kelvora.Manager.CustomSettings") {
  type.Field("adsConfig", &CustomSettings::adsConfig);
}

void CustomSettings::ReadSettings() {
  const std::filesystem::path file = engine::Paths::streamingAssetsPath() / settingsFile;
  // The file is optional: most builds ship none, and that is not worth a warning at every start.
  // Anything that is there (a pipe, a file too large) still goes through the read and is reported.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
  const std::string path = file.string();
  Utils::WebRequest* web = KelvoManager::webRequest();
  if (!web) return;
  web->HttpGet(path, "", [](const engine::HttpResponse* response) {
    if (!response) return;
    Accept(response->text());
  });
}

void CustomSettings::Accept(std::string_view text) {
  if (text.empty()) return;
  engine::Log::Info("downloadHandler.text is " + std::string(text));
  try {
    auto read = std::make_shared<CustomSettings>();
    engine::FromJsonOverwrite(text, *read);
    customSettings = std::move(read);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("settings.json could not be read, the built-in ads configuration stays: ") + e.what());
  }
}

}  // namespace Kelvora::Manager
