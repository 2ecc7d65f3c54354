#pragma once
// One JSON line per framework event and per activity call, with the frame it happened in, so that
// two runs can be read and compared line by line:
//   {"frame":1234,"event":"LevelComplete"}
//   {"frame":1240,"event":"CurrencyUpdated","args":[5,0]}
//   {"frame":3,"call":"removeSlash","args":[]}
//   {"frame":9,"call":"isRewardedVideoAdReady","args":["videonet",0],"result":false}
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Event.h"
#include "engine/platform/Activity.h"

namespace kelvora::app::frontend {

class EventPrinter {
 public:
  /// Subscribes to every GameEvent; lines go to `out`.
  explicit EventPrinter(std::ostream& out);
  ~EventPrinter();
  EventPrinter(const EventPrinter&) = delete;
  EventPrinter& operator=(const EventPrinter&) = delete;

  /// An activity that prints each call and passes it on to `inner` (none: queries answer false).
  std::shared_ptr<engine::ActivityObject> Wrap(std::shared_ptr<engine::ActivityObject> inner);

  /// Told of every event by name, after its line is printed.
  std::function<void(const std::string& event)> onEvent;
  /// Told of every activity call by method, after its line is printed.
  std::function<void(const std::string& method)> onCall;

  int count(const std::string& event) const;
  int events() const { return events_; }
  int calls() const { return calls_; }

  /// Prints one line (a JSON object) with the current frame first.
  void Print(const std::string& kind, const std::string& name, const std::string& argsJson,
             const std::string& extra = {});

 private:
  class Wrapper;
  template <class... Args>
  void Subscribe(const char* name, engine::Event<Args...>& event);
  std::ostream& out_;
  std::map<std::string, int> counts_;
  int events_ = 0;
  int calls_ = 0;
};

}  // namespace kelvora::app::frontend
