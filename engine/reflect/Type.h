#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Object;
class Component;
class ReadContext;
class TypeInfo;
class TextOut;
using Json = nlohmann::ordered_json;

/// The one constant argument an operation called by name can take.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, Object*>;
enum class ArgKind { None, Int, Float, Bool, String, Object };

/// A member function reachable by name (messages, timers, action lists, the activity's callbacks).
struct Operation {
  std::string name;
  ArgKind arg = ArgKind::None;
  /// Calls the operation on `self`; returns false when `arg` cannot be converted to its kind.
  std::function<bool(void* self, const OpArg& arg)> invoke;
  /// An object argument's component type, when the operation wants one (else any object).
  const TypeInfo* argComponent = nullptr;
};

/// An editor-set field: its name and how it reads and writes itself as JSON.
struct Field {
  std::string name;
  std::string keyText;  // `"name":` ready to append, when the name needs no escaping
  std::function<Json(const void* self)> write;
  /// Appends the same text as `write(self).dump()`, without building the tree (records saved often).
  std::function<void(const void* self, TextOut& out)> writeText;
  std::function<void(void* self, const Json& value, ReadContext& ctx)> read;
  /// Reads `value` into a scratch value of the field's type: content validation, no instance needed.
  std::function<void(const Json& value, ReadContext& ctx)> check;
  /// What content writes here, in words ("number", "list of text", "ref to engine.UI.Text"):
  /// the component reference is built from it. Asked lazily, as the types it names may not be
  /// described yet while this one is.
  std::function<std::string()> kind;
};

/// What a type says about itself, once: name, base, factory, fields and operations.
class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  /// Creates a fresh instance (components only; records leave it empty).
  std::function<std::unique_ptr<Component>()> create;
  std::vector<Field> fields;  // own fields in declaration order
  std::vector<Operation> operations;
  void (*beforeWrite)(void*) = nullptr;
  void (*afterRead)(void*) = nullptr;
  /// The C++ class described (components only), and which of the per-frame hooks it overrides
  /// (bit 0 fixed, 1 update, 2 late): the runtime leaves it out of the passes it has no hook for.
  const std::type_info* cppType = nullptr;
  uint8_t frameHooks = 7;
  /// It overrides OnStart (components only): one without it or a frame hook needs no start.
  bool startHook = true;

  const Operation* FindOperation(std::string_view op) const;
  const Field* FindField(std::string_view field) const;
  /// Base fields first, then own, in declaration order.
  std::vector<const Field*> AllFields() const;
  bool IsA(const TypeInfo& other) const;
};

/// Every described type, by qualified name.
class TypeRegistry {
 public:
  static void Add(TypeInfo* type);
  static const TypeInfo* Find(std::string_view name);
  static const std::vector<TypeInfo*>& All();
};

}  // namespace engine
