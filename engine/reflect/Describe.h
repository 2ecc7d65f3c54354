#pragma once
// Describing a type once, next to it:
//
//   class Gate : public engine::Component {
//     KV_COMPONENT(Gate)
//    public:
//     int amount = 3;
//     void Open();
//   };
//   // Gate.cpp
//   KV_DESCRIBE(Gate, "Kelvora.Gate", engine::Component) {
//     type.Field("amount", &Gate::amount);
//     type.Op("Open", &Gate::Open);
//   }
//
// Records (plain data for JSON) use KV_RECORD / KV_DESCRIBE_RECORD the same way.
//
// Field types: bool, integers, float, double, std::string, enums (numbers, or names through
// EnumNames<T>), glm vectors, Color, std::vector / std::array of these, described records,
// Ref<T> to an object or component of the same content file, std::shared_ptr<T> to an asset by
// name (Sprite, AudioClip, Font, TextAsset, Template, a record file), and ActionList
// (engine/reflect/Handles.h says how content writes each).
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/FieldView.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Handles.h"
#include "engine/scene/Component.h"

namespace engine {

namespace detail {
template <class A>
constexpr ArgKind KindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else {
    static_assert(std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>,
                  "an operation takes nothing, or one int, float, bool, string or object");
    return ArgKind::Object;
  }
}

// An object argument given as an object where a component is wanted means that object's
// component of the type, and a component where an object is wanted its object, as Ref<T> reads.
template <class P>
P PickArgument(Object* found) {
  using D = std::remove_cv_t<std::remove_pointer_t<P>>;
  if (!found) return nullptr;
  if (auto* exact = dynamic_cast<P>(found)) return exact;
  if constexpr (std::is_base_of_v<Component, D>) {
    if (auto* go = dynamic_cast<GameObject*>(found)) return go->GetComponent<D>();
  } else if constexpr (std::is_base_of_v<D, GameObject>) {
    if (auto* c = dynamic_cast<Component*>(found)) return c->gameObject();
  }
  return nullptr;
}

template <class A>
bool Convert(const OpArg& arg, std::remove_cvref_t<A>& out) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) {
    if (auto* v = std::get_if<int>(&arg)) return out = *v, true;
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* v = std::get_if<float>(&arg)) return out = *v, true;
    if (auto* v = std::get_if<int>(&arg)) return out = static_cast<float>(*v), true;
  } else if constexpr (std::is_same_v<D, bool>) {
    if (auto* v = std::get_if<bool>(&arg)) return out = *v, true;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* v = std::get_if<std::string>(&arg)) return out = *v, true;
  } else {
    if (std::holds_alternative<std::monostate>(arg)) return out = nullptr, true;
    if (auto* v = std::get_if<Object*>(&arg)) {
      if (!*v) return out = nullptr, true;
      out = PickArgument<D>(*v);
      return out != nullptr;
    }
  }
  return false;
}

/// The component type an object argument must carry (content checks it), or none.
template <class A>
const TypeInfo* ArgumentComponent() {
  using D = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;
  if constexpr (std::is_pointer_v<std::remove_cvref_t<A>> && std::is_base_of_v<Component, D> && !std::is_same_v<D, Component> &&
                requires { D::StaticType(); })
    return &D::StaticType();
  else
    return nullptr;
}

// Readable C++ name of an asset class ("Sprite", "AudioClip"), without its namespace.
std::string AssetClassName(const std::type_info& type);

template <class T>
struct IsGlmVec : std::false_type {};
template <int N>
struct IsGlmVec<glm::vec<N, float, glm::defaultp>> : std::true_type {
  static constexpr int size = N;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Item = T;
};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
  using Item = T;
  static constexpr size_t size = N;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using Target = std::remove_const_t<T>;
};

/// The words for what content writes into a field of type M.
template <class M>
std::string FieldKind() {
  if constexpr (std::is_same_v<M, bool>) return "bool";
  else if constexpr (std::is_integral_v<M>) return "int";
  else if constexpr (std::is_floating_point_v<M>) return "number";
  else if constexpr (std::is_same_v<M, std::string>) return "text";
  else if constexpr (std::is_enum_v<M>) {
    const char* const* names = EnumNames<M>::names;
    if (!names) return "int (enum)";
    std::string out = "one of";
    for (const char* const* n = names; *n; ++n) out += std::string(n == names ? " " : ", ") + *n;
    return out + " (or its number)";
  } else if constexpr (std::is_same_v<M, Color>) return "colour ([r, g, b, a] or \"#RRGGBB\")";
  else if constexpr (IsGlmVec<M>::value) return "[" + std::to_string(IsGlmVec<M>::size) + " numbers]";
  else if constexpr (IsVector<M>::value) return "list of " + FieldKind<typename IsVector<M>::Item>();
  else if constexpr (IsArray<M>::value)
    return std::to_string(IsArray<M>::size) + " of " + FieldKind<typename IsArray<M>::Item>();
  else if constexpr (std::is_same_v<M, ActionList>) return "actions";
  else if constexpr (IsRef<M>::value) {
    using R = typename IsRef<M>::Target;
    if constexpr (std::is_base_of_v<Component, R> && Described<R>) return "ref to " + R::StaticType().name;
    else return "ref to an object";
  } else if constexpr (IsShared<M>::value) {
    using R = typename IsShared<M>::Target;
    if constexpr (Described<R> && !std::is_base_of_v<Component, R>) return R::StaticType().name + " (file or inline)";
    else if (const std::string n = AssetClassName(typeid(R)); n == "Template") return "template (its path)";
    else return n + " (by name)";
  } else if constexpr (Described<M>) return M::StaticType().name;
  else return "value";
}

template <class... A>
struct First {
  using type = void;
};
template <class A0, class... Rest>
struct First<A0, Rest...> {
  using type = A0;
};

template <class M>
struct Method;
#define KV_METHOD_TRAITS(Qualifiers)                   \
  template <class R, class C, class... A>              \
  struct Method<R (C::*)(A...) Qualifiers> {           \
    using Class = C;                                   \
    static constexpr size_t arity = sizeof...(A);      \
    using Arg = typename First<A...>::type;            \
  };
KV_METHOD_TRAITS()
KV_METHOD_TRAITS(const)
KV_METHOD_TRAITS(noexcept)
KV_METHOD_TRAITS(const noexcept)
#undef KV_METHOD_TRAITS
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// `member` may belong to a base of T (fields inherited by a record).
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Field(const char* name, M C::*member) {
    engine::Field f;
    f.name = name;
    f.keyText = FieldKeyText(name);
    f.write = [member](const void* self) { return Codec<M>::Write(static_cast<const T*>(self)->*member); };
    f.writeText = [member](const void* self, TextOut& out) { AppendJson(static_cast<const T*>(self)->*member, out); };
    f.read = [member](void* self, const Json& j, ReadContext& c) { Codec<M>::Read(static_cast<T*>(self)->*member, j, c); };
    f.check = [](const Json& j, ReadContext& c) {
      M scratch{};
      Codec<M>::Read(scratch, j, c);
    };
    f.kind = &detail::FieldKind<M>;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A field read and written through accessors (the setter may notify).
  template <class V>
  TypeBuilder& Property(const char* name, V (T::*get)() const, void (T::*set)(const V&)) {
    return Accessed<V>(
        name, [get](const T& self) { return (self.*get)(); }, [set](T& self, const V& v) { (self.*set)(v); });
  }

  /// A view member: read and written through it, as the plain field it stands for.
  template <class O, class V, class A, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Field(const char* name, FieldView<O, V, A> C::*member) {
    return Accessed<V>(
        name, [member](const T& self) { return (self.*member).get(); }, [member](T& self, const V& v) { self.*member = v; });
  }

  TypeBuilder& Op(const char* name, void (T::*method)()) { return AddOperation<void (T::*)()>(name, method); }

  template <class A>
  TypeBuilder& Op(const char* name, void (T::*method)(A)) {
    return AddOperation<void (T::*)(A)>(name, method);
  }

  /// Any other member function of T or a base taking nothing or one argument: const ones, and
  /// ones whose result the caller by name has no use for.
  template <class M>
    requires std::is_member_function_pointer_v<M>
  TypeBuilder& Op(const char* name, M method) {
    return AddOperation<M>(name, method);
  }

  TypeInfo& info() { return info_; }

 private:
  template <class V, class Get, class Set>
  TypeBuilder& Accessed(const char* name, Get get, Set set) {
    engine::Field f;
    f.name = name;
    f.keyText = FieldKeyText(name);
    f.write = [get](const void* self) { return Codec<V>::Write(get(*static_cast<const T*>(self))); };
    f.writeText = [get](const void* self, TextOut& out) { AppendJson(get(*static_cast<const T*>(self)), out); };
    f.read = [get, set](void* self, const Json& j, ReadContext& c) {
      V value = get(*static_cast<T*>(self));
      Codec<V>::Read(value, j, c);
      set(*static_cast<T*>(self), value);
    };
    f.check = [](const Json& j, ReadContext& c) {
      V scratch{};
      Codec<V>::Read(scratch, j, c);
    };
    f.kind = &detail::FieldKind<V>;
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class M>
  TypeBuilder& AddOperation(const char* name, M method) {
    using Traits = detail::Method<M>;
    static_assert(std::is_base_of_v<typename Traits::Class, T>, "the operation belongs to another type");
    static_assert(Traits::arity <= 1, "an operation takes nothing, or one int, float, bool, string or object");
    engine::Operation op;
    op.name = name;
    if constexpr (Traits::arity == 0) {
      op.invoke = [method](void* self, const OpArg&) {
        static_cast<void>((static_cast<T*>(self)->*method)());
        return true;
      };
    } else {
      using A = typename Traits::Arg;
      op.arg = detail::KindOf<A>();
      op.argComponent = detail::ArgumentComponent<A>();
      op.invoke = [method](void* self, const OpArg& arg) {
        std::remove_cvref_t<A> value{};
        if (!detail::Convert<A>(arg, value)) return false;
        static_cast<void>((static_cast<T*>(self)->*method)(value));
        return true;
      };
    }
    info_.operations.push_back(std::move(op));
    return *this;
  }

  TypeInfo& info_;
};

template <class T, class Base>
TypeInfo& DefineType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static TypeInfo info;
  info.name = name;
  if constexpr (!std::is_void_v<Base>) info.base = &Base::StaticType();
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (std::is_base_of_v<Component, T>) {
    // A hook named through T still has Component's type unless T or a class between overrides it.
    using Hook = void (Component::*)();
    info.cppType = &typeid(T);
    info.frameHooks = (std::is_same_v<decltype(&T::OnFixedUpdate), Hook> ? 0 : 1) |
                      (std::is_same_v<decltype(&T::OnUpdate), Hook> ? 0 : 2) |
                      (std::is_same_v<decltype(&T::OnLateUpdate), Hook> ? 0 : 4);
    info.startHook = !std::is_same_v<decltype(&T::OnStart), Hook>;
  }
  if constexpr (requires(T& t) { t.OnBeforeSerialize(); })
    info.beforeWrite = [](void* p) { static_cast<T*>(p)->OnBeforeSerialize(); };
  if constexpr (requires(T& t) { t.OnAfterDeserialize(); })
    info.afterRead = [](void* p) { static_cast<T*>(p)->OnAfterDeserialize(); };
  TypeBuilder<T> builder(info);
  describe(builder);
  TypeRegistry::Add(&info);
  return info;
}

}  // namespace engine

/// Inside a component class: declares its description.
#define KV_COMPONENT(Class)                                                              \
 public:                                                                                 \
  static engine::TypeInfo& StaticType();                                                 \
  const engine::TypeInfo& GetType() const override { return Class::StaticType(); }      \
                                                                                         \
 private:

/// Inside a record (plain data) class or struct.
#define KV_RECORD(Class) \
 public:                 \
  static engine::TypeInfo& StaticType();

#define KV_CAT2(a, b) a##b
#define KV_CAT(a, b) KV_CAT2(a, b)

#define KV_DESCRIBE_IMPL(Class, Name, Base, Id)                                                          \
  static void KV_CAT(Id, _describe)(engine::TypeBuilder<Class>& type);                                          \
  engine::TypeInfo& Class::StaticType() {                                                                \
    static engine::TypeInfo& info = engine::DefineType<Class, Base>(Name, &KV_CAT(Id, _describe));               \
    return info;                                                                                         \
  }                                                                                                      \
  [[maybe_unused]] static const bool KV_CAT(Id, _registered) = (Class::StaticType(), true);                      \
  static void KV_CAT(Id, _describe)([[maybe_unused]] engine::TypeBuilder<Class>& type)

/// In the class's source file, followed by a block that describes fields and operations. The
/// counter, not the line, keeps the helpers' names apart when a unity build joins source files.
#define KV_DESCRIBE(Class, Name, Base) KV_DESCRIBE_IMPL(Class, Name, Base, KV_CAT(kv_type_, __COUNTER__))
#define KV_DESCRIBE_RECORD(Class, Name) KV_DESCRIBE_IMPL(Class, Name, void, KV_CAT(kv_type_, __COUNTER__))
