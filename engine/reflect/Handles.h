#pragma once
// Field types that point at something else, as content writes them:
//   Ref<T>              {"ref": "id"}: an object (T = GameObject) or a component of the same file
//   std::shared_ptr<T>  "name": an asset (sprite, clip, font, text, template, record file) by name;
//                       a described record may also be written inline as an object
//   ActionList          a list of {"target": {"ref": "id"}, "component": "Type", "op": "Name", "arg": 1}
#include <memory>
#include <string>
#include <type_traits>

#include "engine/reflect/ActionList.h"
#include "engine/reflect/Codec.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace detail {
/// The id of {"ref": "id"}; fails on anything else.
std::string_view RefId(const Json& j, ReadContext& c);
/// The constant argument of an action entry.
OpArg ActionArgument(const Json& j, ReadContext& c);
}  // namespace detail

template <class T>
  requires std::is_base_of_v<Object, T>
struct Codec<Ref<T>> {
  // Live objects: the field's exact type from what the id names.
  static Object* Pick(Object* found) {
    if constexpr (std::is_same_v<T, GameObject>) {
      if (auto* go = dynamic_cast<GameObject*>(found)) return go;
      if (auto* c = dynamic_cast<Component*>(found)) return c->gameObject();
      return nullptr;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* go = dynamic_cast<GameObject*>(found)) return go->GetComponent<T>();
      return dynamic_cast<T*>(found);
    } else {
      return found;
    }
  }
  static const TypeInfo* Wanted() {
    if constexpr (std::is_base_of_v<Component, T>) return &T::StaticType();
    else return nullptr;
  }
  // A reference only means something inside its file.
  static Json Write(const Ref<T>&) { return nullptr; }
  static void Read(Ref<T>& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    Object* found = c.ResolveRef(RefQuery{detail::RefId(j, c), Wanted(), &Pick});
    v = static_cast<T*>(found);
  }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
  using R = std::remove_const_t<T>;
  static std::shared_ptr<void> NewRecord() { return std::make_shared<R>(); }
  static Json Write(const std::shared_ptr<T>& v) {
    if (!v) return nullptr;
    if (auto nameOf = GetAssetHooks().nameOf) {
      std::string name = nameOf(typeid(T), v.get());
      if (!name.empty()) return name;
    }
    if constexpr (Described<R> && !std::is_base_of_v<Component, R>) return Codec<R>::Write(*v);
    return nullptr;
  }
  static void Read(std::shared_ptr<T>& v, const Json& j, ReadContext& c) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
      v.reset();
      return;
    }
    constexpr bool record = Described<R> && std::is_default_constructible_v<R> && !std::is_base_of_v<Component, R>;
    if constexpr (record) {
      if (j.is_object()) {
        auto inline_ = std::make_shared<R>();
        Codec<R>::Read(*inline_, j, c);
        v = std::move(inline_);
        return;
      }
    }
    if (!j.is_string()) c.Fail("expected an asset name, found " + std::string(j.type_name()));
    AssetQuery q{typeid(R), j.get_ref<const std::string&>()};
    if constexpr (record) {
      q.recordType = &R::StaticType();
      q.newRecord = &NewRecord;
    }
    v = std::static_pointer_cast<T>(c.ResolveAsset(q));
  }
};

template <>
struct Codec<ActionList> {
  static Json Write(const ActionList& v);
  static void Read(ActionList& v, const Json& j, ReadContext& c);
};

}  // namespace engine
