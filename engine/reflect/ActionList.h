#pragma once
// Calls run in order by Invoke(). Content binds entries (a target of the same file, an operation
// by its described name, an optional constant argument); code adds plain callables:
//
//   "onClick": [
//     {"target": {"ref": "win"}, "component": "Kelvora.UI.TweeningCanvas", "op": "Open"},
//     {"target": {"ref": "label"}, "op": "SetActive", "arg": false}
//   ]
//   button->onClick.Add([this] { Close(); });
//
// A target is an object or a component. An object target calls the operation on each of its
// components that has it; objects also answer "SetActive" (bool), components "SetEnabled" (bool).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Object.h"
#include "engine/reflect/Type.h"

namespace engine {

class ActionList {
 public:
  struct Entry {
    Ref<Object> target;  // bound entries: a GameObject or a Component
    std::string operation;
    OpArg argument;              // an object argument is held in argumentObject instead
    Ref<Object> argumentObject;  // so that a destroyed argument reads as none, not as a dangling pointer
    std::function<void()> call;  // entries added by code
    int handle = 0;
    bool bound() const { return !call; }
  };

  /// Adds a callable; the handle removes it again.
  int Add(std::function<void()> call);
  /// Adds a call of `operation` on `target` (a GameObject or a Component).
  int Add(Object* target, std::string operation, OpArg argument = {});
  /// Removes one entry; an unknown handle does nothing.
  void Remove(int handle);
  /// Removes the callables added by code; bound entries stay.
  void RemoveAdded();
  /// Replaces the bound entries (content loading); callables added by code stay.
  void SetBound(std::vector<Entry> bound);
  void Clear() { entries_.clear(); }

  /// Runs every entry in order over a snapshot, so entries may add or remove entries meanwhile.
  /// An entry whose target is gone is skipped; a failing entry is logged and the rest still run.
  void Invoke() const;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

  /// The built-in operations of targets: "SetActive" on objects, "SetEnabled" on components.
  static const Operation* Builtin(bool objectTarget, std::string_view operation);
  /// Whether a constant argument as written (null: none) fits an operation taking `kind`.
  static bool ArgumentFits(ArgKind kind, const Json* argument);
  /// Calls `operation` on a live target now; false (with `error` set) when it cannot.
  static bool Call(Object* target, std::string_view operation, const OpArg& argument, std::string& error);

 private:
  std::vector<Entry> entries_;
  int nextHandle_ = 1;
};

const char* ToString(ArgKind kind);

}  // namespace engine
