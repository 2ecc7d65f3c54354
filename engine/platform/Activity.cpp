/*
 * Carries text messages from other threads to named game objects on the main thread, and hands out
 * the activity that outgoing calls go to. A sent message waits in a queue under a mutex until a
 * runtime's Deliver stage takes the whole batch and runs the named operation on its target. That
 * stage is added once per runtime, by Attach or as a side effect of using the bridge on the main
 * thread. The scripted and logging activities take the same calls: one records and answers them,
 * the other prints them and passes them on.
 */
#include "engine/platform/Activity.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

struct Message {
  std::string object;
  std::string method;
  std::string arg;
};

// Guards g_queue alone. g_current has no lock, so it must stay with the main thread.
std::mutex g_queueMutex;
std::deque<Message> g_queue;

std::shared_ptr<ActivityObject> g_current;

// What a runtime's delivery stage holds: it goes with the runtime's stages, which lets the weak
// entries below tell a gone runtime from a new one at the same address.
struct Delivery {};
struct Attachment {
  Runtime* runtime;
  std::weak_ptr<Delivery> delivery;
};
// Runtimes that already have a delivery stage. Without this list each use of the bridge would add
// another one.
thread_local std::vector<Attachment> t_attached;

// The current runtime is one for the whole process, so a sender on another thread (the activity's
// own) must not add stages to it: only the main thread attaches.
std::atomic<std::thread::id> g_mainThread{};

// Claims the main-thread role even while no runtime is running; a later call then adds the stage.
void AttachCurrent() {
  g_mainThread = std::this_thread::get_id();
  if (Runtime* rt = Runtime::Current()) ActivityBridge::Attach(*rt);
}

void Deliver(const Message& m) {
  GameObject* target = GameObject::Find(m.object);
  if (!target) {
    Log::Warning("activity message \"" + m.method + "\" dropped: no active object named \"" + m.object + "\"");
    return;
  }
  // Looked up before sending, so that a message nobody takes leaves a warning.
  const bool handled = std::any_of(target->components().begin(), target->components().end(),
                                   [&](const auto& c) { return c->GetType().FindOperation(m.method) != nullptr; });
  if (!handled) {
    Log::Warning("activity message \"" + m.method + "\" to \"" + m.object + "\": no component has that operation");
    return;
  }
  target->SendMessage(m.method, OpArg{m.arg});
}

nlohmann::ordered_json ToJson(const ActivityArg& a) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, a.value());
}

}  // namespace

// --- ScriptedActivity ---

bool ScriptedActivity::Record(std::string_view method, const ActivityArgs& args, bool wantsResult) {
  // Recorded before the handler runs, so calls made by the handler itself come later in calls_.
  calls_.push_back({std::string(method), args, wantsResult});
  auto it = answers_.find(method);
  if (it == answers_.end()) return false;
  Handler handler = it->second;  // the handler may reprogram answers
  return handler(args);
}

void ScriptedActivity::Call(std::string_view method, const ActivityArgs& args) { Record(method, args, false); }

bool ScriptedActivity::CallBool(std::string_view method, const ActivityArgs& args) {
  return Record(method, args, true);
}

std::vector<ScriptedActivity::CallRecord> ScriptedActivity::CallsTo(std::string_view method) const {
  std::vector<CallRecord> out;
  for (auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

int ScriptedActivity::CountCalls(std::string_view method) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](auto& c) { return c.method == method; }));
}

// Answer and Handle write the same map entry, so the later of the two wins for a method.
void ScriptedActivity::Answer(const std::string& method, bool value) {
  answers_[method] = [value](const ActivityArgs&) { return value; };
}

void ScriptedActivity::Handle(const std::string& method, Handler handler) { answers_[method] = std::move(handler); }

// --- LoggingActivity ---

LoggingActivity::LoggingActivity(std::shared_ptr<ActivityObject> inner) : LoggingActivity(std::move(inner), std::cout) {}

// Only the stream's address is kept: the stream must outlive this object.
LoggingActivity::LoggingActivity(std::shared_ptr<ActivityObject> inner, std::ostream& out)
    : inner_(std::move(inner)), out_(&out) {}

// The ordered JSON type keeps "call" ahead of "args", and arguments keep their kind: showAd with
// "k" and 2 gives {"call":"showAd","args":["k",2]}.
std::string LoggingActivity::Line(std::string_view method, const ActivityArgs& args) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["call"] = std::string(method);
  line["args"] = nlohmann::ordered_json::array();
  for (auto& a : args) line["args"].push_back(ToJson(a));
  // Bytes that are not UTF-8 must not cost the line.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LoggingActivity::Call(std::string_view method, const ActivityArgs& args) {
  *out_ << Line(method, args) << std::endl;
  // The line is already flushed here, so it is in the output even if the inner call never returns.
  if (inner_) inner_->Call(method, args);
}

bool LoggingActivity::CallBool(std::string_view method, const ActivityArgs& args) {
  *out_ << Line(method, args) << std::endl;
  return inner_ && inner_->CallBool(method, args);
}

// --- ActivityBridge ---

ActivityObject* ActivityBridge::Current() {
  AttachCurrent();
  // The pointer is borrowed and good until SetCurrent replaces the activity. An absent activity
  // stays in g_current and is returned again once it is present.
  return g_current && g_current->IsPresent() ? g_current.get() : nullptr;
}

void ActivityBridge::SetCurrent(std::shared_ptr<ActivityObject> activity) {
  g_current = std::move(activity);
  AttachCurrent();
}

void ActivityBridge::SendMessage(std::string objectName, std::string method, std::string arg) {
  {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back({std::move(objectName), std::move(method), std::move(arg)});
  }
  // Other threads only queue. Before the first Current, SetCurrent or Attach, g_mainThread matches
  // no thread, so nothing is attached here either.
  if (std::this_thread::get_id() == g_mainThread.load()) AttachCurrent();
}

void ActivityBridge::Attach(Runtime& runtime) {
  g_mainThread = std::this_thread::get_id();
  // Expired entries go first, or a new runtime at a dead one's address would be taken for attached
  // and never deliver.
  std::erase_if(t_attached, [](const Attachment& a) { return a.delivery.expired(); });
  for (auto& a : t_attached)
    if (a.runtime == &runtime) return;
  auto delivery = std::make_shared<Delivery>();
  runtime.AddStage(FrameStage::Deliver, [delivery] { DeliverMessages(); });
  t_attached.push_back({&runtime, delivery});
}

void ActivityBridge::DeliverMessages() {
  {
    // Most frames have nothing: return before making a deque, which allocates even when empty.
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) return;
  }
  std::deque<Message> batch;
  {
    std::lock_guard lock(g_queueMutex);
    // Swapped out so that Deliver runs without the lock: an operation may call SendMessage, which
    // takes this same mutex. What it queues waits for the next call.
    batch.swap(g_queue);
  }
  for (auto& m : batch) Deliver(m);
}

size_t ActivityBridge::PendingMessages() {
  std::lock_guard lock(g_queueMutex);
  return g_queue.size();
}

// A batch that DeliverMessages has already taken is out of reach here and still gets delivered.
void ActivityBridge::ClearMessages() {
  std::lock_guard lock(g_queueMutex);
  g_queue.clear();
}

}  // namespace engine
