// "settings.json" of the streaming assets, as the ads manager takes it.
#include "FuzzSupport.h"
#include "core/CustomSettings.h"
#include "engine/json/Json.h"

using Kelvora::Manager::CustomSettings;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CustomSettings::customSettings.reset();
  CustomSettings::Accept(kelvora::fuzz::Text(data, size));
  if (auto read = CustomSettings::customSettings) {
    // What was taken is handed to the activity as JSON: it must write out and read back.
    const std::string text = engine::ToJson(read->adsConfig);
    FUZZ_CHECK(engine::ToJson(engine::FromJson<Kelvora::Bridge::AdsConfig>(text)) == text);
  }
  return 0;
}
