// The cross-promotion record and the store identity beside it.
#include "RecordRoundTrip.h"
#include "network/SpreadConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = kelvora::fuzz::Text(data, size);
  kelvora::fuzz::ReadRecord<Kelvora::Spread::SpreadConfig>(text);
  kelvora::fuzz::ReadRecord<Kelvora::Spread::MarketInfo>(text);
  return 0;
}
