#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Describe.h"
#include "engine/scene/Component.h"

namespace Kelvora::Analytics {

/// The pairs of a custom event in the order the sender added them (a std::map would sort them).
using EventMap = std::vector<std::pair<std::string, std::string>>;

struct EventDataPair {
  KV_RECORD(EventDataPair)
  std::string key;
  std::string value;
};

/// A custom event's data as the activity receives it: {"eventData":[{"key":..,"value":..},..]}.
struct EventData {
  KV_RECORD(EventData)
  std::vector<EventDataPair> eventData;

  static EventData From(const EventMap& pairs);
};

/// Passes custom and mission events to the app's activity; does nothing without one.
class AnalyticsManager : public engine::Component {
  KV_COMPONENT(AnalyticsManager)
 public:
  void CustomEvent(const std::string& eventId, const EventMap& eventData);
  void MissionBegin(const std::string& missionId);
  void MissionComplete(const std::string& missionId);
  void MissionFail(const std::string& missionId, const std::string& reason);
};

}  // namespace Kelvora::Analytics
