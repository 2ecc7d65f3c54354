/*
 * Answers name lookups over described types. A TypeInfo searches itself and then its chain of
 * bases, while the registry maps a type's name to its TypeInfo. The registry stores plain pointers
 * and frees nothing, so a type passed to Add must outlive later lookups.
 */
#include "engine/reflect/Type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/reflect/Describe.h"

#include "engine/base/Log.h"

namespace engine {

// Turns engine::Texture into "Texture"; if demangling fails, the raw type name is used instead.
std::string detail::AssetClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> named(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && named ? named.get() : type.name();
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The nearest type wins: an operation declared here hides a base's one of the same name.
const Operation* TypeInfo::FindOperation(std::string_view op) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->operations)
      if (o.name == op) return &o;
  return nullptr;
}

const Field* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

// The pointers aim into the fields vectors, so adding a field later can leave them dangling.
std::vector<const Field*> TypeInfo::AllFields() const {
  std::vector<const Field*> out;
  if (base) out = base->AllFields();
  for (const auto& f : fields) out.push_back(&f);
  return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

namespace {
struct Registry {
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::vector<TypeInfo*> all;
};
// Built on the first call, so Add also works while other files' statics are being initialised.
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

void TypeRegistry::Add(TypeInfo* type) {
  auto& r = Reg();
  // emplace keeps the first type under a name; the second enters neither the map nor the list.
  if (!r.byName.emplace(type->name, type).second) {
    Log::Error("type \"" + type->name + "\" is described twice; give one of them another name");
    return;
  }
  r.all.push_back(type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = Reg();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<TypeInfo*>& TypeRegistry::All() { return Reg().all; }

}  // namespace engine
