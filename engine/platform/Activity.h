#pragma once
// The bridge to the app's activity: calls out with boxed arguments, messages back to named objects.
//
//   if (auto* activity = engine::ActivityBridge::Current())
//     activity->Call("showBannerAd", {key, index});
//
// Without an activity (the desktop default) callers take their no-activity branch.
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Runtime;

/// One boxed argument of an activity call: text, 32-bit int or bool.
class ActivityArg {
 public:
  ActivityArg(std::string s) : value_(std::move(s)) {}  // NOLINT: boxing is implicit by design
  ActivityArg(const char* s) : value_(std::string(s)) {}  // NOLINT
  ActivityArg(std::string_view s) : value_(std::string(s)) {}  // NOLINT
  ActivityArg(int i) : value_(i) {}  // NOLINT
  ActivityArg(bool b) : value_(b) {}  // NOLINT

  bool IsString() const { return std::holds_alternative<std::string>(value_); }
  bool IsInt() const { return std::holds_alternative<int>(value_); }
  bool IsBool() const { return std::holds_alternative<bool>(value_); }
  /// The value; throws std::bad_variant_access when it is of another kind.
  const std::string& AsString() const { return std::get<std::string>(value_); }
  int AsInt() const { return std::get<int>(value_); }
  bool AsBool() const { return std::get<bool>(value_); }
  const std::variant<std::string, int, bool>& value() const { return value_; }

  bool operator==(const ActivityArg& o) const = default;

 private:
  std::variant<std::string, int, bool> value_;
};

using ActivityArgs = std::vector<ActivityArg>;

/// The app's activity as the game sees it: instance methods called by name, on the main thread.
class ActivityObject {
 public:
  virtual ~ActivityObject() = default;
  /// Calls a method that returns nothing.
  virtual void Call(std::string_view method, const ActivityArgs& args = {}) = 0;
  /// Calls a method that answers yes or no.
  virtual bool CallBool(std::string_view method, const ActivityArgs& args = {}) = 0;
  /// Whether there is an activity behind this object right now; a bridge to a platform whose
  /// activity comes and goes answers afresh each time. Current() is none while this is false.
  virtual bool IsPresent() { return true; }
};

/// An activity for tests: records every call in order and answers as programmed (false otherwise).
class ScriptedActivity : public ActivityObject {
 public:
  struct CallRecord {
    std::string method;
    ActivityArgs args;
    bool wantsResult = false;  // made through CallBool
  };
  using Handler = std::function<bool(const ActivityArgs&)>;

  void Call(std::string_view method, const ActivityArgs& args = {}) override;
  bool CallBool(std::string_view method, const ActivityArgs& args = {}) override;

  /// Every call so far, in order.
  const std::vector<CallRecord>& calls() const { return calls_; }
  /// The calls of one method, in order.
  std::vector<CallRecord> CallsTo(std::string_view method) const;
  int CountCalls(std::string_view method) const;
  void ClearCalls() { calls_.clear(); }

  /// `method` answers `value` from now on.
  void Answer(const std::string& method, bool value);
  /// `method` runs `handler` (after being recorded) and answers what it returns; for void calls
  /// the answer is ignored, so a handler can act as the activity would (send a message back).
  void Handle(const std::string& method, Handler handler);

 private:
  bool Record(std::string_view method, const ActivityArgs& args, bool wantsResult);

  std::vector<CallRecord> calls_;
  std::map<std::string, Handler, std::less<>> answers_;
};

/// Prints every call as one JSON line, {"call":"customEvent","args":["playTimes","{...}"]}, and
/// passes it on to `inner` when there is one (answers false otherwise).
class LoggingActivity : public ActivityObject {
 public:
  explicit LoggingActivity(std::shared_ptr<ActivityObject> inner = nullptr);
  LoggingActivity(std::shared_ptr<ActivityObject> inner, std::ostream& out);

  void Call(std::string_view method, const ActivityArgs& args = {}) override;
  bool CallBool(std::string_view method, const ActivityArgs& args = {}) override;
  /// Present while `inner` is (always, without one).
  bool IsPresent() override { return !inner_ || inner_->IsPresent(); }

  /// The JSON line for one call (without the line break).
  static std::string Line(std::string_view method, const ActivityArgs& args);

 private:
  std::shared_ptr<ActivityObject> inner_;
  std::ostream* out_;
};

/// The current activity and the messages it sends back.
class ActivityBridge {
 public:
  /// The current activity, or none (the default, or while it is not present). Main thread.
  static ActivityObject* Current();
  /// Replaces the current activity (none to remove it). Main thread.
  static void SetCurrent(std::shared_ptr<ActivityObject> activity);

  /// Queues `method(arg)` for the first active object named `objectName`. Any thread. Delivered in
  /// frame step 1 to every component of that object that has an operation of that name.
  static void SendMessage(std::string objectName, std::string method, std::string arg = {});
  /// Makes `runtime` deliver the queued messages in its frame step 1. Current(), SetCurrent() and
  /// SendMessage() on the main thread (the one that last called Current, SetCurrent or Attach) do
  /// this for the current runtime; front ends may call it.
  static void Attach(Runtime& runtime);
  /// Delivers what is queued now (frame step 1 calls it); later messages wait for the next call.
  static void DeliverMessages();
  static size_t PendingMessages();
  /// Drops queued messages undelivered (between test worlds).
  static void ClearMessages();
};

}  // namespace engine
