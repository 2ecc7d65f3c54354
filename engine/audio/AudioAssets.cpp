// Clips, mixers and mixer groups by name, for content fields:
//   "clip": "button"              content/audio/button.wav
//   "audioMixer": "Main"          content/audio/mixers/Main.json
//   "output": "Main/Music"        the group "Music" of that mixer
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/Assets.h"
#include "engine/json/Json.h"

namespace engine {

namespace {

// The name argument goes unused because LoadWav names the clip after the file's stem. Only
// AudioClipError becomes a null result with error text; any other exception passes through to the
// caller.
std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string_view, std::string& error) {
  try {
    return AudioClip::LoadWav(file);
  } catch (const AudioClipError& e) {
    error = std::string("audio clip: ") + e.what();
    return nullptr;
  }
}

std::shared_ptr<AudioMixer> LoadMixer(const std::filesystem::path& file, std::string_view name, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open leaves the stream in a failed state, so this one test after the copy reports it,
  // before any parsing.
  if (!in) {
    error = "audio mixer \"" + std::string(name) + "\": " + file.string() + " cannot be read";
    return nullptr;
  }
  try {
    return AudioMixer::FromJson(ParseJson(text.str(), file.string()), file.stem().string());
  } catch (const std::exception& e) {
    error = std::string(e.what()) + " (" + file.string() + ")";
    return nullptr;
  }
}

// Splits at the last slash, so "a/b/Music" means group "Music" of mixer "a/b". "Music", "/Music"
// and "Main/" are refused, since one half would be empty. The mixer itself comes through Assets,
// which reaches LoadMixer by the registration below.
std::shared_ptr<AudioMixerGroup> LoadGroup(std::string_view name, std::string& error) {
  const size_t slash = name.rfind('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) {
    error = "mixer group \"" + std::string(name) + "\": write it as \"<mixer>/<group>\", as in \"Main/Music\"";
    return nullptr;
  }
  auto mixer = Assets::TryLoad<AudioMixer>(name.substr(0, slash), error);
  if (!mixer) return nullptr;
  AudioMixerGroup* group = mixer->FindGroup(name.substr(slash + 1));
  if (!group) {
    error = "mixer group \"" + std::string(name) + "\": mixer " + mixer->name() + " has no group \"" +
            std::string(name.substr(slash + 1)) + "\"";
    return nullptr;
  }
  return mixer->GroupHandle(group);
}

// Initialising this constant runs the registrations as a side effect, during static
// initialisation. A group has no file of its own, so its loader receives just the name.
const bool kRegistered = [] {
  Assets::RegisterFileLoader<AudioClip>("audio clip", "audio", {".wav"}, &LoadClip);
  Assets::RegisterFileLoader<AudioMixer>("audio mixer", "audio/mixers", {".json"}, &LoadMixer);
  Assets::RegisterLoader<AudioMixerGroup>("mixer group", &LoadGroup);
  return true;
}();

}  // namespace

}  // namespace engine
