// WAV clips. A clip that decodes has whole frames of finite samples.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvora::fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = engine::AudioClip::FromWav(std::span<const uint8_t>(data, size), "fuzz");
  } catch (const engine::AudioClipError&) {
    // Refusing malformed bytes with this error is a valid outcome; any other exception leaves the
    // function and ends the run as a finding.
    return 0;
  }
  FUZZ_CHECK(clip->channels() > 0 && clip->frequency() > 0);
  // samples() counts frames, so a stereo clip of 100 frames must hold 200 floats.
  FUZZ_CHECK(clip->data().size() == static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()));
  for (float s : clip->data()) FUZZ_CHECK(std::isfinite(s));
  return 0;
}
