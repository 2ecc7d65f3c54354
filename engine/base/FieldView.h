#pragma once
#include <cstddef>

namespace engine {

/// A member that reads and writes like a plain field of type `T` while the value lives elsewhere:
/// in a packed list of the owner's system, which walks those lists in order every frame instead
/// of visiting each owner. It takes no room in its owner.
///
/// `Access` is a struct with `static T Get(const Owner&)`, `static void Set(Owner&, const T&)` and
/// `static size_t Offset()`, the member's offset in its owner. Components have virtual functions,
/// where offsetof is conditionally supported: both compilers we build with support it for classes
/// without virtual bases, which an owner must be; the warning is silenced around the Access.
template <class Owner, class T, class Access>
class FieldView {
 public:
  using Value = T;

  FieldView() = default;
  // The value belongs to the owner: copying the member alone would copy nothing.
  FieldView(const FieldView&) = delete;

  operator T() const { return Access::Get(owner()); }  // NOLINT: reads as the field would
  T get() const { return Access::Get(owner()); }
  FieldView& operator=(const T& value) {
    Access::Set(owner(), value);
    return *this;
  }
  FieldView& operator=(const FieldView& other) { return *this = other.get(); }

  template <class U>
  FieldView& operator+=(const U& v) { return *this = get() + v; }
  template <class U>
  FieldView& operator-=(const U& v) { return *this = get() - v; }
  template <class U>
  FieldView& operator*=(const U& v) { return *this = get() * v; }
  template <class U>
  FieldView& operator/=(const U& v) { return *this = get() / v; }

  friend bool operator==(const FieldView& a, const T& b) { return a.get() == b; }

 private:
  const Owner& owner() const {
    return *reinterpret_cast<const Owner*>(reinterpret_cast<const char*>(this) - Access::Offset());
  }
  Owner& owner() { return *reinterpret_cast<Owner*>(reinterpret_cast<char*>(this) - Access::Offset()); }
};

}  // namespace engine

/// Defines `Owner::Access` for the view `member` of type `T` whose value is `place`, an expression
/// of the owner `o` (const in Get). Put the definitions between a push and a pop that silence
/// -Winvalid-offsetof (see above).
#define KV_VIEW_ACCESS(Owner, Access, member, T, place)       \
  struct Owner::Access {                                     \
    static T Get(const Owner& o) { return place; }           \
    static void Set(Owner& o, const T& v) { place = v; }     \
    static size_t Offset() { return offsetof(Owner, member); } \
  }
