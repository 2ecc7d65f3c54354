/*
 * Keeps a tree of volume groups and turns their dB levels into the linear gain that scales a
 * voice. Groups are added beneath existing ones, by hand or from JSON, and named parameters point
 * at the groups whose levels they set. SetFloat writes a level under the software mixer's lock;
 * the render pass holds that same lock while it reads levels through EffectiveGain. The lists of
 * groups and parameters are not under that lock, since rendering follows just parent pointers and
 * levels.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "engine/audio/SoftwareMixer.h"

namespace engine {

float AudioMixerGroup::volume() const {
  std::lock_guard lock(SoftwareMixer::Instance().mutex());
  return volumeDb_;
}

// Takes no lock, because Render calls it with the non-recursive mutex already held; any other
// caller must hold it too. Each level is clamped before multiplying: -20 dB under a master at -20
// dB gives 0.1 x 0.1 = 0.01.
float AudioMixerGroup::EffectiveGain() const {
  float gain = 1;
  for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= AudioMixer::DbToLinear(g->volumeDb_);
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  auto master = std::make_unique<AudioMixerGroup>();
  master->name_ = "Master";
  master->mixer_ = this;
  groups_.push_back(std::move(master));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
  if (FindGroup(name)) throw std::runtime_error("mixer " + name_ + ": a second group named \"" + name + "\"");
  if (parent && parent->mixer_ != this) throw std::runtime_error("mixer " + name_ + ": parent group of another mixer");
  // Each group has its own allocation, so the pointers held by children, parameters and callers
  // stay valid when the vector grows.
  auto group = std::make_unique<AudioMixerGroup>();
  group->name_ = std::move(name);
  group->mixer_ = this;
  // The parent already exists in this mixer, so parent chains cannot loop and end at the master,
  // whose own parent is null.
  group->parent_ = parent ? parent : master();
  groups_.push_back(std::move(group));
  return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (g->name_ == name) return g.get();
  return nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::GroupHandle(AudioMixerGroup* group) {
  if (!group || group->mixer_ != this) return nullptr;
  // The aliasing constructor points at the group but shares the mixer's reference count.
  return std::shared_ptr<AudioMixerGroup>(shared_from_this(), group);
}

std::vector<AudioMixerGroup*> AudioMixer::groups() const {
  std::vector<AudioMixerGroup*> out;
  for (auto& g : groups_) out.push_back(g.get());
  return out;
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup* group) {
  if (!group || group->mixer_ != this) throw std::runtime_error("mixer " + name_ + ": exposed parameter \"" + parameter + "\" needs a group of this mixer");
  if (FindExposed(parameter)) throw std::runtime_error("mixer " + name_ + ": parameter \"" + parameter + "\" exposed twice");
  exposed_.push_back({std::move(parameter), group});
}

const AudioMixer::Exposed* AudioMixer::FindExposed(std::string_view parameter) const {
  for (auto& e : exposed_)
    if (e.name == parameter) return &e;
  return nullptr;
}

// Stores the value unclamped: after setting 50, GetFloat returns 50 while the gain is that of 20
// dB. NaN also returns false and leaves the old level.
bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  const Exposed* e = FindExposed(parameter);
  if (!e || std::isnan(value)) return false;
  std::lock_guard lock(SoftwareMixer::Instance().mutex());
  e->group->volumeDb_ = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const Exposed* e = FindExposed(parameter);
  if (!e) return false;
  std::lock_guard lock(SoftwareMixer::Instance().mutex());
  value = e->group->volumeDb_;
  return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> out;
  for (auto& e : exposed_) out.push_back(e.name);
  return out;
}

float AudioMixer::DbToLinear(float db) {
  // The negated comparison sends NaN to silence as well.
  if (!(db > kSilentDb)) return 0;
  return std::pow(10.f, std::min(db, kMaxDb) / 20.f);
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::ordered_json& j, std::string name) {
  auto fail = [&](const std::string& what) {
    return std::runtime_error("mixer " + name + ": " + what);
  };
  if (!j.is_object()) throw fail("expected an object with \"groups\" and \"exposed\"");
  // The name is copied, not moved, because the error messages built by `fail` still refer to it.
  auto mixer = Create(name);
  auto text = [&](const nlohmann::ordered_json& o, const char* key, bool required) -> std::string {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) {
      if (required) throw fail(std::string("an entry without \"") + key + "\"");
      return {};
    }
    if (!it->is_string()) throw fail(std::string("\"") + key + "\" must be a text");
    return it->get<std::string>();
  };
  if (auto groups = j.find("groups"); groups != j.end()) {
    if (!groups->is_array()) throw fail("\"groups\" must be a list");
    for (auto& g : *groups) {
      if (!g.is_object()) throw fail("each group must be an object");
      std::string groupName = text(g, "name", true);
      AudioMixerGroup* group = mixer->master();
      // The constructor has already made the master, and AddGroup would reject its name as a
      // duplicate. An entry for it therefore just sets its level, and a "parent" given there is
      // ignored.
      if (groupName != "Master") {
        std::string parentName = text(g, "parent", false);
        AudioMixerGroup* parent = parentName.empty() ? nullptr : mixer->FindGroup(parentName);
        if (!parentName.empty() && !parent)
          throw fail("group \"" + groupName + "\" names parent \"" + parentName + "\", which is not listed before it");
        group = mixer->AddGroup(groupName, parent);
      }
      if (auto v = g.find("volume"); v != g.end()) {
        if (!v->is_number()) throw fail("volume of group \"" + groupName + "\" must be a number of dB");
        // Needs no lock: the mixer has not been returned yet, so no voice can be routed to it.
        group->volumeDb_ = v->get<float>();
      }
    }
  }
  if (auto exposed = j.find("exposed"); exposed != j.end()) {
    if (!exposed->is_array()) throw fail("\"exposed\" must be a list");
    for (auto& e : *exposed) {
      if (!e.is_object()) throw fail("each exposed parameter must be an object");
      std::string param = text(e, "name", true);
      std::string groupName = text(e, "group", true);
      AudioMixerGroup* group = mixer->FindGroup(groupName);
      if (!group) throw fail("parameter \"" + param + "\" names group \"" + groupName + "\", which is not listed");
      mixer->ExposeVolume(param, group);
    }
  }
  return mixer;
}

}  // namespace engine
