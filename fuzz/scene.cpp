/*
 * Fuzzes the reading of scene files; the true flag selects scenes over templates.
 */
#include "TemplateInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::SetUpTemplates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvora::fuzz::ReadTemplate(data, size, true);
  return 0;
}
