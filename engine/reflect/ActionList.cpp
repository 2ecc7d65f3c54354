/*
 * Keeps an ordered list of actions and runs them: plain functions, or operations looked up by name
 * on a target. Entries from both Add forms and from SetBound take their handles from one counter,
 * and Remove finds them by it. Invoke calls the functions itself and hands the named operations to
 * Call, which searches the component types and the two built-in operations. One failing action is
 * logged and the rest still run.
 */
#include "engine/reflect/ActionList.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

const char* ToString(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
  }
  // Reached only for a value outside the enum; the texts above complete "it takes ..." in the
  // error of Call.
  return "?";
}

int ActionList::Add(std::function<void()> call) {
  Entry e;
  e.call = std::move(call);
  e.handle = nextHandle_++;
  entries_.push_back(std::move(e));
  return entries_.back().handle;
}

int ActionList::Add(Object* target, std::string operation, OpArg argument) {
  Entry e;
  e.target = target;
  e.operation = std::move(operation);
  if (auto* o = std::get_if<Object*>(&argument)) {
    e.argumentObject = *o;
    // The object itself is kept in argumentObject; this null pointer only records that the
    // argument is an object, and Invoke fills in the current one.
    e.argument = static_cast<Object*>(nullptr);
  } else {
    e.argument = std::move(argument);
  }
  e.handle = nextHandle_++;
  entries_.push_back(std::move(e));
  return entries_.back().handle;
}

void ActionList::Remove(int handle) {
  std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

void ActionList::RemoveAdded() {
  std::erase_if(entries_, [](const Entry& e) { return !e.bound(); });
}

void ActionList::SetBound(std::vector<Entry> bound) {
  // Earlier bound entries are replaced, not added to: [b1, f1] given b2 and b3 becomes [b2, b3,
  // f1]. The new entries get fresh handles, so those of the old ones no longer match.
  std::erase_if(entries_, [](const Entry& e) { return e.bound(); });
  for (auto& e : bound) {
    e.call = nullptr;
    e.handle = nextHandle_++;
  }
  // Bound entries come first: content order, then what code added on top.
  entries_.insert(entries_.begin(), std::make_move_iterator(bound.begin()), std::make_move_iterator(bound.end()));
}

const Operation* ActionList::Builtin(bool objectTarget, std::string_view operation) {
  static const Operation setActive{"SetActive", ArgKind::Bool, [](void* self, const OpArg& arg) {
                                     auto* b = std::get_if<bool>(&arg);
                                     if (!b) return false;
                                     // The cast from void* is right only if self was a GameObject*
                                     // when it was passed, which is how Call passes it; the other
                                     // operation needs a Component* in the same way.
                                     static_cast<GameObject*>(self)->SetActive(*b);
                                     return true;
                                   }};
  static const Operation setEnabled{"SetEnabled", ArgKind::Bool, [](void* self, const OpArg& arg) {
                                      auto* b = std::get_if<bool>(&arg);
                                      if (!b) return false;
                                      static_cast<Component*>(self)->SetEnabled(*b);
                                      return true;
                                    }};
  if (objectTarget && operation == setActive.name) return &setActive;
  if (!objectTarget && operation == setEnabled.name) return &setEnabled;
  return nullptr;
}

// Checks a JSON argument against a kind without converting it. Float accepts 3 as well as 3.5,
// while Int refuses 3.5; None and Object also accept a missing or null value.
bool ActionList::ArgumentFits(ArgKind kind, const Json* a) {
  const bool none = !a || a->is_null();
  switch (kind) {
    case ArgKind::None: return none;
    case ArgKind::Int: return a && a->is_number_integer();
    case ArgKind::Float: return a && a->is_number();
    case ArgKind::Bool: return a && a->is_boolean();
    case ArgKind::String: return a && a->is_string();
    case ArgKind::Object: return none || (a->is_object() && a->contains("ref"));
  }
  return false;
}

bool ActionList::Call(Object* target, std::string_view operation, const OpArg& arg, std::string& error) {
  auto run = [&](const Operation& op, void* self, const std::string& who) {
    // Stays false when the operation throws, so an exception and a misfit argument both return
    // false with the reason in error.
    bool ok = false;
    try {
      ok = op.invoke(self, arg);
      if (!ok) error = "the argument does not fit \"" + op.name + "\" of " + who + " (it takes " + ToString(op.arg) + ")";
    } catch (const std::exception& e) {
      error = "\"" + op.name + "\" of " + who + " failed: " + e.what();
    }
    return ok;
  };
  if (auto* c = dynamic_cast<Component*>(target)) {
    const Operation* op = c->GetType().FindOperation(operation);
    // The component type's own operations come first, so a type that defines "SetEnabled" itself
    // is called in place of the built-in one.
    if (!op) op = Builtin(false, operation);
    if (!op) {
      error = c->GetType().name + " has no operation \"" + std::string(operation) + "\"";
      return false;
    }
    return run(*op, c, c->GetType().name);
  }
  auto* go = dynamic_cast<GameObject*>(target);
  if (!go) {
    error = "the target is neither an object nor a component";
    return false;
  }
  // For a whole object the order is reversed: "SetActive" acts on the object and is not offered to
  // its components.
  if (const Operation* op = Builtin(true, operation)) return run(*op, go, "\"" + go->name() + "\"");
  bool any = false, ok = true;
  // Index loop: an operation may add components to this object.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (const Operation* op = c->GetType().FindOperation(operation)) {
      any = true;
      // run stands left of && so that a failure does not stop the later components: if the second
      // of three fails, all three run, the result is false and error keeps the text of the last
      // failure.
      ok = run(*op, c, c->GetType().name) && ok;
    }
  }
  if (!any) error = "no component of \"" + go->name() + "\" has an operation \"" + std::string(operation) + "\"";
  return any && ok;
}

void ActionList::Invoke() const {
  // A copy, because an action may change the list while it runs. Entries added meanwhile wait for
  // the next Invoke, and removed ones still run in this one.
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& e : snapshot) {
    if (!e.bound()) {
      try {
        e.call();
      } catch (const std::exception& ex) {
        Log::Error(std::string("an action failed: ") + ex.what());
      }
      continue;
    }
    Object* target = e.target.get();
    // A target that no longer resolves is skipped without a log line.
    if (!target) continue;
    OpArg arg = e.argument;
    // Looked up at call time, so the operation gets the object as it is now, or null.
    if (std::holds_alternative<Object*>(arg)) arg = e.argumentObject.get();
    std::string error;
    if (!Call(target, e.operation, arg, error)) Log::Error("action \"" + e.operation + "\": " + error);
  }
}

}  // namespace engine
