// A localization table, read as the manager reads it at start.
#include "FuzzSupport.h"
#include "localization/LocalizationManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Kelvora::Localization::LocalizationManager::ReadTable(kelvora::fuzz::Text(data, size), "fuzz input");
  } catch (const std::exception&) {
  }
  return 0;
}
