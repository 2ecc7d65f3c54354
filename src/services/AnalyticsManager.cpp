/*
 * Forwards game events to the platform activity as named calls. A custom event's pairs are wrapped
 * in an EventData record and sent as JSON, while mission events pass their texts directly. Nothing
 * is queued, so an event sent while there is no activity is lost.
 */
#include "services/AnalyticsManager.h"

#include "core/KelvoUtils.h"
#include "engine/json/Json.h"

namespace Kelvora::Analytics {

KV_DESCRIBE_RECORD(EventDataPair, "Kelvora.Analytics.EventDataPair") {
  type.Field("key", &EventDataPair::key);
  type.Field("value", &EventDataPair::value);
}

KV_DESCRIBE_RECORD(EventData, "Kelvora.Analytics.EventData") { type.Field("eventData", &EventData::eventData); }

KV_DESCRIBE(AnalyticsManager, "Kelvora.Analytics.AnalyticsManager", engine::Component) {}

EventData EventData::From(const EventMap& pairs) {
  EventData data;
  data.eventData.reserve(pairs.size());
  // Copied into records because their registered fields supply the JSON names. Repeated keys are
  // kept: a=1 followed by a=2 gives two entries in that order.
  for (const auto& [key, value] : pairs) data.eventData.push_back({key, value});
  return data;
}

void AnalyticsManager::CustomEvent(const std::string& eventId, const EventMap& eventData) {
  // The JSON is built inside the test, so no conversion is done without an activity.
  if (auto* activity = Utils::KelvoUtils::GetActivityObject())
    activity->Call("customEvent", {eventId, engine::ToJson(EventData::From(eventData))});
}

void AnalyticsManager::MissionBegin(const std::string& missionId) {
  if (auto* activity = Utils::KelvoUtils::GetActivityObject()) activity->Call("missionBegin", {missionId});
}

void AnalyticsManager::MissionComplete(const std::string& missionId) {
  if (auto* activity = Utils::KelvoUtils::GetActivityObject()) activity->Call("missionComplete", {missionId});
}

void AnalyticsManager::MissionFail(const std::string& missionId, const std::string& reason) {
  if (auto* activity = Utils::KelvoUtils::GetActivityObject()) activity->Call("missionFail", {missionId, reason});
}

}  // namespace Kelvora::Analytics
