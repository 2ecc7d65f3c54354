// The remote ads configuration (also what is stored of it in the prefs).
#include "RecordRoundTrip.h"
#include "services/AdsConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvora::fuzz::ReadRecord<Kelvora::Bridge::AdsConfig>(kelvora::fuzz::Text(data, size));
  return 0;
}
