#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AudioMixer;

/// A bus of the mixer: sources routed to it are scaled by its volume and its parents' volumes.
class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  /// The mixer it belongs to; a group handle keeps its mixer alive.
  AudioMixer* audioMixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  /// Own level in dB.
  float volume() const;
  /// The linear gain of this group and its parents together (0 when any is at -80 dB or below).
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  std::string name_;
  AudioMixer* mixer_ = nullptr;
  AudioMixerGroup* parent_ = nullptr;
  float volumeDb_ = 0;
};

/// Groups in a tree under "Master" and float parameters exposed by name that set group levels in
/// dB. -80 dB is silent. Made with Create (shared, so that group handles can keep it alive).
/// Safe to change while the mixing thread renders.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  static constexpr float kSilentDb = -80.f;
  static constexpr float kMaxDb = 20.f;

  static std::shared_ptr<AudioMixer> Create(std::string name);
  /// Reads {"groups": [{"name", "parent", "volume"}], "exposed": [{"name", "group"}]}; throws
  /// std::runtime_error naming what is wrong.
  static std::shared_ptr<AudioMixer> FromJson(const nlohmann::ordered_json& j, std::string name);

  const std::string& name() const { return name_; }
  AudioMixerGroup* master() const { return groups_.front().get(); }
  /// Adds a group under `parent` (the master when none); names are unique within a mixer.
  AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
  AudioMixerGroup* FindGroup(std::string_view name) const;
  /// A handle to one of this mixer's groups that keeps the mixer alive.
  std::shared_ptr<AudioMixerGroup> GroupHandle(AudioMixerGroup* group);
  std::vector<AudioMixerGroup*> groups() const;

  /// Exposes the level of `group` as the parameter `parameter`.
  void ExposeVolume(std::string parameter, AudioMixerGroup* group);
  /// Sets an exposed parameter in dB (levels are heard clamped to [-80, 20]); false when there is
  /// no such parameter.
  bool SetFloat(std::string_view parameter, float value);
  /// Reads an exposed parameter as last set; false when there is no such parameter.
  bool GetFloat(std::string_view parameter, float& value) const;
  std::vector<std::string> exposedParameters() const;

  /// dB to a linear factor; -80 dB and below give 0.
  static float DbToLinear(float db);

 private:
  explicit AudioMixer(std::string name);
  struct Exposed {
    std::string name;
    AudioMixerGroup* group;
  };
  const Exposed* FindExposed(std::string_view parameter) const;

  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<Exposed> exposed_;
};

}  // namespace engine
