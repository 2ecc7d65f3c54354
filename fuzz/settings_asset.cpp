// The settings asset ("settings/GameSettings.json"), read as the content loader reads a record
// file: assets it names are looked up in the shipped content.
#include "FuzzSupport.h"
#include "core/GameSettings.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentContext.h"
#include "engine/json/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  engine::Assets::SetRoot(kelvora::fuzz::Content());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Json j;
  try {
    j = engine::ParseJson(kelvora::fuzz::Text(data, size), "fuzz input");
  } catch (const std::exception&) {
    return 0;
  }
  if (!j.is_object()) return 0;
  Kelvora::Manager::GameSettings settings;
  engine::ContentContext ctx("settings/GameSettings.json");
  engine::ReadRecordFields(Kelvora::Manager::GameSettings::StaticType(), &settings, j, ctx);
  return 0;
}
