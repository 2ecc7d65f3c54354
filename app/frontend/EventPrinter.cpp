/*
 * Writes each framework event and activity call as one JSON line on a stream and keeps counts of
 * both. The constructor subscribes a lambda per event with the printer as owner, and the
 * destructor removes them through that same owner. Wrap puts a forwarding activity in front of
 * another one; it shares the printer's counters and stream, so calls and events appear interleaved
 * in the order they were printed. Both paths turn their arguments into JSON text, pass it to Print
 * and then run the optional callback.
 */
#include "app/frontend/EventPrinter.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "core/GameEvent.h"
#include "engine/base/Time.h"

namespace kelvora::app::frontend {

using Kelvora::Manager::GameEvent;
using Json = nlohmann::ordered_json;

namespace {

// Indent -1 keeps the text on one line. The replace handler turns invalid UTF-8 into U+FFFD, where
// the default handler would throw in the middle of an event.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class... Args>
std::string ArgsJson(const Args&... args) {
  // An event without arguments gives an empty string, which makes Print leave out "args"; an
  // activity call without arguments gives [] and keeps the key.
  if constexpr (sizeof...(Args) == 0) {
    return {};
  } else {
    Json a = Json::array();
    (a.push_back(args), ...);
    return Dump(a);
  }
}

Json ActivityArgsJson(const engine::ActivityArgs& args) {
  Json a = Json::array();
  // An argument is a variant, so the JSON type follows whichever alternative it holds.
  for (const auto& arg : args) std::visit([&](const auto& v) { a.push_back(v); }, arg.value());
  return a;
}

}  // namespace

class EventPrinter::Wrapper : public engine::ActivityObject {
 public:
  Wrapper(EventPrinter& printer, std::shared_ptr<engine::ActivityObject> inner) : printer_(printer), inner_(std::move(inner)) {}
  void Call(std::string_view method, const engine::ActivityArgs& args) override {
    // Counted and printed before forwarding, so lines caused by the inner call follow this one.
    ++printer_.calls_;
    printer_.Print("call", std::string(method), Dump(ActivityArgsJson(args)));
    if (printer_.onCall) printer_.onCall(std::string(method));
    if (inner_) inner_->Call(method, args);
  }
  bool CallBool(std::string_view method, const engine::ActivityArgs& args) override {
    // Asked first because the answer is part of the line; whatever the inner activity prints while
    // answering comes earlier.
    const bool answer = inner_ ? inner_->CallBool(method, args) : false;
    ++printer_.calls_;
    printer_.Print("call", std::string(method), Dump(ActivityArgsJson(args)), answer ? "true" : "false");
    if (printer_.onCall) printer_.onCall(std::string(method));
    return answer;
  }
  bool IsPresent() override { return !inner_ || inner_->IsPresent(); }

 private:
  // Not owned: the printer must outlive every wrapper it hands out.
  EventPrinter& printer_;
  std::shared_ptr<engine::ActivityObject> inner_;
};

void EventPrinter::Print(const std::string& kind, const std::string& name, const std::string& argsJson,
                         const std::string& extra) {
  // Only the name is escaped. The kind becomes a key as it stands, and argsJson and extra are
  // pasted in, so both must already be valid JSON.
  std::string line = "{\"frame\":" + std::to_string(engine::Time::frameCount) + ",\"" + kind + "\":" + Dump(Json(name));
  if (!argsJson.empty()) line += ",\"args\":" + argsJson;
  if (!extra.empty()) line += ",\"result\":" + extra;
  line += "}\n";
  // Flushed per line, so the lines so far are not held back in the buffer if the program stops
  // abruptly.
  out_ << line << std::flush;
}

template <class... Args>
void EventPrinter::Subscribe(const char* name, engine::Event<Args...>& event) {
  const std::string n = name;
  event.Add(
      [this, n](Args... args) {
        // Counters go up before the callback runs, so onEvent can already read a count that
        // includes this event.
        ++events_;
        ++counts_[n];
        Print("event", n, ArgsJson(args...));
        if (onEvent) onEvent(n);
      },
      this);
}

EventPrinter::EventPrinter(std::ostream& out) : out_(out) {
  Subscribe("GameStarted", GameEvent::GameStarted);
  Subscribe("CategorySelected", GameEvent::CategorySelected);
  Subscribe("LevelSelected", GameEvent::LevelSelected);
  Subscribe("LevelBegin", GameEvent::LevelBegin);
  Subscribe("LevelComplete", GameEvent::LevelComplete);
  Subscribe("LevelFail", GameEvent::LevelFail);
  Subscribe("LevelPaused", GameEvent::LevelPaused);
  Subscribe("LevelResumed", GameEvent::LevelResumed);
  Subscribe("CurrencyUpdated", GameEvent::CurrencyUpdated);
  Subscribe("DailyRewardClaimed", GameEvent::DailyRewardClaimed);
  Subscribe("CurrencyCollected", GameEvent::CurrencyCollected);
  Subscribe("RestartLevel", GameEvent::RestartLevel);
  Subscribe("ForwardLevel", GameEvent::ForwardLevel);
  Subscribe("MessagePoped", GameEvent::MessagePoped);
  Subscribe("ToastPoped", GameEvent::ToastPoped);
}

// Must name each event the constructor subscribes to: a lambda left behind would call into a
// destroyed printer.
EventPrinter::~EventPrinter() {
  GameEvent::GameStarted.RemoveOwner(this);
  GameEvent::CategorySelected.RemoveOwner(this);
  GameEvent::LevelSelected.RemoveOwner(this);
  GameEvent::LevelBegin.RemoveOwner(this);
  GameEvent::LevelComplete.RemoveOwner(this);
  GameEvent::LevelFail.RemoveOwner(this);
  GameEvent::LevelPaused.RemoveOwner(this);
  GameEvent::LevelResumed.RemoveOwner(this);
  GameEvent::CurrencyUpdated.RemoveOwner(this);
  GameEvent::DailyRewardClaimed.RemoveOwner(this);
  GameEvent::CurrencyCollected.RemoveOwner(this);
  GameEvent::RestartLevel.RemoveOwner(this);
  GameEvent::ForwardLevel.RemoveOwner(this);
  GameEvent::MessagePoped.RemoveOwner(this);
  GameEvent::ToastPoped.RemoveOwner(this);
}

std::shared_ptr<engine::ActivityObject> EventPrinter::Wrap(std::shared_ptr<engine::ActivityObject> inner) {
  return std::make_shared<Wrapper>(*this, std::move(inner));
}

int EventPrinter::count(const std::string& event) const {
  // Looked up with find, since operator[] would add an entry and cannot be used in a const method.
  auto it = counts_.find(event);
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace kelvora::app::frontend
