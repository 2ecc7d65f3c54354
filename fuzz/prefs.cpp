// The prefs file. Whatever loads must save and load again without the file being set aside.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/platform/Prefs.h"

namespace fs = std::filesystem;
using engine::PrefsStore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& folder = kelvora::fuzz::Scratch();
  const fs::path file = folder / PrefsStore::kFileName;
  const fs::path aside = file.string() + ".unreadable";
  fs::remove(aside);
  kelvora::fuzz::WriteFile(file, {data, size});
  {
    PrefsStore store(folder);
    if (fs::exists(aside)) return 0;  // unreadable as a whole
    store.SetInt("fuzz.touched", 1);  // forces a write of everything it holds
    store.Save();
  }
  PrefsStore again(folder);
  FUZZ_CHECK(!fs::exists(aside));
  FUZZ_CHECK(again.GetInt("fuzz.touched") == 1);
  again.Discard();
  return 0;
}
