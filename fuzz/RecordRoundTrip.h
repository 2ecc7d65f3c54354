#pragma once
// Reads a described record from fuzzed text; one that reads must write out and read back the same.
#include "FuzzSupport.h"
#include "engine/json/Json.h"

namespace kelvora::fuzz {

template <class T>
void ReadRecord(std::string_view text) {
  T record;
  try {
    record = engine::FromJson<T>(text, "fuzz input");
  } catch (const std::exception&) {
    return;
  }
  const std::string written = engine::ToJson(record);
  FUZZ_CHECK(engine::ToJson(engine::FromJson<T>(written)) == written);
}

}  // namespace kelvora::fuzz
