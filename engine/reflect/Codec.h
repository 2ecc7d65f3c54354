#pragma once
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Color.h"
#include "engine/reflect/Type.h"

namespace engine {

/// A value that does not fit the field it is read into; the message names the path.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ReadError(const std::string& message, std::string field, std::string detail)
      : std::runtime_error(message), field(std::move(field)), detail(std::move(detail)) {}
  std::string field;   // path of the value inside its source, when known
  std::string detail;  // what is wrong, without the place
};

/// A reference {"ref": "id"} to an object or component of the file being read.
struct RefQuery {
  std::string_view id;
  const TypeInfo* component = nullptr;       // the component type asked for; null: the object itself
  Object* (*pick)(Object* found) = nullptr;  // the field's exact type from a live object or component
};

/// The target of an action-list entry: it must offer `operation` taking `arg`.
struct ActionQuery {
  std::string_view id;
  std::string_view component;  // a component type name on the object, or empty
  std::string_view operation;
  const Json* arg = nullptr;   // the constant argument as written, or null
};

/// An asset named in a field: a sprite, clip, font, text, template or record file.
struct AssetQuery {
  std::type_index type;
  std::string_view name;
  /// Described records without a loader of their own are read from their JSON file.
  const TypeInfo* recordType = nullptr;
  std::shared_ptr<void> (*newRecord)() = nullptr;  // a default-valued record of the field's type
};

/// Where a read stands (for messages) and what it may resolve. Plain JSON records use this base;
/// content loading derives from it to resolve references and assets.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  std::string source;             // file or text being read, for messages
  std::vector<std::string> path;  // field path inside it

  /// Content files name unknown keys of nested records as mistakes; plain JSON ignores them.
  bool strictFields = false;

  std::string Where() const;
  /// The field path alone ("onClick[0].target").
  std::string FieldPath() const;
  [[noreturn]] void Fail(const std::string& what) const;

  /// Resolves a reference; plain JSON has no objects to refer to, so the base fails.
  virtual Object* ResolveRef(const RefQuery& query);
  /// Resolves an action-list target; the base fails like ResolveRef.
  virtual Object* ResolveActionTarget(const ActionQuery& query);
  /// Resolves an asset by name through the content module's hook (Assets); fails when it is missing.
  virtual std::shared_ptr<void> ResolveAsset(const AssetQuery& query);

  /// Scoped push of a path element.
  struct Step {
    Step(ReadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
    ~Step() { ctx.path.pop_back(); }
    ReadContext& ctx;
  };
};

template <class T, class = void>
struct Codec;  // specialise for every field type

template <class T>
concept Described = requires { T::StaticType(); };

/// Compact JSON text being written. Pieces go in with inline copies instead of a library call
/// each; the string is sized ahead in big steps and cut to what was written by Finish.
class TextOut {
 public:
  explicit TextOut(std::string& s) : s_(s), at_(s.size()) {}
  void Put(char c) {
    *Room(1) = c;
    ++at_;
  }
  void Put(std::string_view t) {
    Copy(Room(t.size()), t.data(), t.size());
    at_ += t.size();
  }
  /// Copies a short piece inline (keys, names, numbers); a long one through memcpy.
  static void Copy(char* d, const char* p, size_t n) {
    if (n >= 8 && n <= 16) {  // two overlapping words
      uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + n - 8, &b, 8);
    } else if (n < 8) {
      for (size_t i = 0; i < n; ++i) d[i] = p[i];
    } else {
      std::memcpy(d, p, n);
    }
  }
  /// Space for `n` more bytes, to be taken with Advance.
  char* Room(size_t n) {
    if (s_.size() - at_ < n) Grow(n);
    return s_.data() + at_;
  }
  void Advance(size_t n) { at_ += n; }
  /// Cuts the string to the text written.
  void Finish() { s_.resize(at_); }

 private:
  void Grow(size_t n);
  std::string& s_;
  size_t at_;
};

/// Codecs that can write their compact JSON text straight into a string offer
/// `static void WriteText(const T&, std::string&)`; its text is exactly `Write(v).dump()`.
template <class T>
concept WritesText = requires(const T& v, TextOut& out) { Codec<T>::WriteText(v, out); };

/// Appends the compact JSON text of `v`, without a tree where the codec can.
template <class T>
void AppendJson(const T& v, TextOut& out) {
  if constexpr (WritesText<T>)
    Codec<T>::WriteText(v, out);
  else
    out.Put(Codec<T>::Write(v).dump());
}

/// Appends a JSON string; throws Json::type_error on text that is not UTF-8, as dump() does.
void AppendJsonString(std::string_view text, TextOut& out);
/// Appends a JSON number for a double (null when not finite), in the form dump() gives it.
void AppendJsonNumber(double v, TextOut& out);
/// `"name":` for a field name of plain printable ASCII, else empty (written through the library).
std::string FieldKeyText(std::string_view name);
/// Appends a float as Codec<float>::Write(v).dump() gives it.
void AppendJsonFloat(float v, TextOut& out);
// The same, onto a string.
void AppendJsonString(std::string_view text, std::string& out);
void AppendJsonNumber(double v, std::string& out);
void AppendJsonFloat(float v, std::string& out);

template <>
struct Codec<bool> {
  static Json Write(const bool& v) { return v; }
  static void WriteText(const bool& v, TextOut& out) { out.Put(v ? std::string_view("true") : std::string_view("false")); }
  static void Read(bool& v, const Json& j, ReadContext& c) {
    if (!j.is_boolean()) c.Fail("expected true or false, found " + std::string(j.type_name()));
    v = j.get<bool>();
  }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Json Write(const T& v) { return v; }
  static void WriteText(const T& v, TextOut& out) {
    char* d = out.Room(24);
    auto r = std::is_signed_v<T> ? std::to_chars(d, d + 24, static_cast<int64_t>(v)) : std::to_chars(d, d + 24, static_cast<uint64_t>(v));
    out.Advance(static_cast<size_t>(r.ptr - d));
  }
  static void Read(T& v, const Json& j, ReadContext& c) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
      auto wide = j.is_number_unsigned() ? static_cast<long double>(j.get<uint64_t>())
                                         : static_cast<long double>(j.get<int64_t>());
      if (wide < static_cast<long double>(std::numeric_limits<T>::min()) ||
          wide > static_cast<long double>(std::numeric_limits<T>::max()))
        c.Fail("integer out of range");
      v = static_cast<T>(j.is_number_unsigned() ? static_cast<T>(j.get<uint64_t>()) : static_cast<T>(j.get<int64_t>()));
      return;
    }
    c.Fail("expected an integer, found " + std::string(j.type_name()));
  }
};

template <>
struct Codec<float> {
  // The shortest text that reads back to the same float, so 0.1f is written as 0.1.
  static Json Write(const float& v) {
    if (!std::isfinite(v)) return nullptr;
    return AsDouble(v);
  }
  static void WriteText(const float& v, TextOut& out) { AppendJsonFloat(v, out); }
  /// The double whose shortest text reads back to `v` through a double.
  static double AsDouble(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double shortest = 0;
    std::from_chars(buf, r.ptr, shortest);
    // Text -> double -> float can round twice and land on a neighbour (7.038531e-26f does);
    // the float's exact value as a double always reads back.
    return static_cast<float>(shortest) == v ? shortest : static_cast<double>(v);
  }
  static void Read(float& v, const Json& j, ReadContext& c) {
    // Write gives null for a value that is not finite; reading it back must not fail the record.
    if (j.is_null()) {
      v = std::numeric_limits<float>::quiet_NaN();
      return;
    }
    if (!j.is_number()) c.Fail("expected a number, found " + std::string(j.type_name()));
    const double d = j.get<double>();
    // Halfway between the largest float and 2^128: anything beyond rounds to no float.
    if (std::fabs(d) >= 3.4028235677973366e38) c.Fail("number out of range for a 32-bit float");
    v = static_cast<float>(d);
  }
};

template <>
struct Codec<double> {
  static Json Write(const double& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
  static void WriteText(const double& v, TextOut& out) { AppendJsonNumber(v, out); }
  static void Read(double& v, const Json& j, ReadContext& c) {
    if (!j.is_number()) c.Fail("expected a number, found " + std::string(j.type_name()));
    v = j.get<double>();
  }
};

template <>
struct Codec<std::string> {
  static Json Write(const std::string& v) { return v; }
  static void WriteText(const std::string& v, TextOut& out) { AppendJsonString(v, out); }
  static void Read(std::string& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
      v.clear();
      return;
    }
    if (!j.is_string()) c.Fail("expected a text, found " + std::string(j.type_name()));
    v = j.get<std::string>();
  }
};

/// Enums are written as their numbers; content may also name them when the enum is described
/// with EnumNames<T>.
template <class T>
struct EnumNames {
  static constexpr const char* const* names = nullptr;  // specialise: null-terminated list, index = value
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Json Write(const T& v) { return static_cast<int64_t>(v); }
  static void WriteText(const T& v, TextOut& out) { Codec<int64_t>::WriteText(static_cast<int64_t>(v), out); }
  static void Read(T& v, const Json& j, ReadContext& c) {
    if (j.is_number_integer()) {
      v = static_cast<T>(j.get<int64_t>());
      return;
    }
    const char* const* names = EnumNames<T>::names;  // an array in specialisations, null otherwise
    if (j.is_string() && names) {
      const std::string s = j.get<std::string>();
      for (int i = 0; names[i]; ++i)
        if (s == names[i]) {
          v = static_cast<T>(i);
          return;
        }
      c.Fail("unknown value \"" + s + "\"");
    }
    c.Fail("expected an enum number, found " + std::string(j.type_name()));
  }
};

/// The path element of a list entry: "[3]".
inline std::string IndexStep(size_t i) {
  char buf[24];
  buf[0] = '[';
  char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, i).ptr;
  *end++ = ']';
  return std::string(buf, end);
}

template <class List>
void WriteListText(const List& list, TextOut& out) {
  out.Put('[');
  bool first = true;
  for (const auto& e : list) {
    if (!first) out.Put(',');
    first = false;
    AppendJson<typename List::value_type>(e, out);
  }
  out.Put(']');
}

template <class T>
struct Codec<std::vector<T>> {
  static Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(Codec<T>::Write(e));
    return out;
  }
  static void WriteText(const std::vector<T>& v, TextOut& out) { WriteListText(v, out); }
  static void Read(std::vector<T>& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
      v.clear();
      return;
    }
    if (!j.is_array()) c.Fail("expected a list, found " + std::string(j.type_name()));
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ReadContext::Step step(c, IndexStep(i));
      Codec<T>::Read(out[i], j[i], c);
    }
    v = std::move(out);
  }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static Json Write(const std::array<T, N>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(Codec<T>::Write(e));
    return out;
  }
  static void WriteText(const std::array<T, N>& v, TextOut& out) { WriteListText(v, out); }
  static void Read(std::array<T, N>& v, const Json& j, ReadContext& c) {
    if (!j.is_array() || j.size() != N) c.Fail("expected a list of " + std::to_string(N) + " values");
    for (size_t i = 0; i < N; ++i) {
      ReadContext::Step step(c, IndexStep(i));
      Codec<T>::Read(v[i], j[i], c);
    }
  }
};

/// glm vectors: written as [x, y, ...]; read from that or from {"x": .., "y": ..}.
template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static Json Write(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(Codec<float>::Write(v[i]));
    return out;
  }
  static void Read(V& v, const Json& j, ReadContext& c) {
    static const char* keys[] = {"x", "y", "z", "w"};
    if (j.is_array() && j.size() == N) {
      for (int i = 0; i < N; ++i) Codec<float>::Read(v[i], j[static_cast<size_t>(i)], c);
      return;
    }
    if (j.is_object()) {
      for (int i = 0; i < N; ++i)
        if (auto it = j.find(keys[i]); it != j.end()) Codec<float>::Read(v[i], *it, c);
      return;
    }
    c.Fail("expected a vector of " + std::to_string(N) + " numbers");
  }
};

/// Colours: [r, g, b, a] in 0..1, {"r":..}, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static Json Write(const Color& v) {
    return Json::array({Codec<float>::Write(v.r), Codec<float>::Write(v.g), Codec<float>::Write(v.b), Codec<float>::Write(v.a)});
  }
  static void Read(Color& v, const Json& j, ReadContext& c);
};

/// Writes every described field of `self` (base first) into a JSON object.
Json WriteFields(const TypeInfo& type, const void* self);
/// The same object as compact text, appended to `out`.
void WriteFieldsText(const TypeInfo& type, const void* self, TextOut& out);
/// Reads the keys of `j` into `self`: a missing key leaves its field as it was, an unknown one is
/// ignored unless `strict` (content files, where an unknown field is a mistake worth naming).
void ReadFields(const TypeInfo& type, void* self, const Json& j, ReadContext& c, bool strict = false);

/// Nested described records (types with StaticType()).
template <Described T>
struct Codec<T> {
  static Json Write(const T& v) {
    if (T::StaticType().beforeWrite) T::StaticType().beforeWrite(const_cast<T*>(&v));
    return WriteFields(T::StaticType(), &v);
  }
  static void WriteText(const T& v, TextOut& out) {
    if (T::StaticType().beforeWrite) T::StaticType().beforeWrite(const_cast<T*>(&v));
    WriteFieldsText(T::StaticType(), &v, out);
  }
  static void Read(T& v, const Json& j, ReadContext& c) {
    if (j.is_null()) return;
    if (!j.is_object()) c.Fail("expected an object, found " + std::string(j.type_name()));
    ReadFields(T::StaticType(), &v, j, c, c.strictFields);
    if (T::StaticType().afterRead) T::StaticType().afterRead(&v);
  }
};

/// Filled in by the content module (Assets) so that asset names resolve in any read, and loaded
/// assets can be written back by name.
struct AssetHooks {
  std::shared_ptr<void> (*resolve)(const AssetQuery& query, std::string& error) = nullptr;
  std::string (*nameOf)(std::type_index type, const void* asset) = nullptr;
};
AssetHooks& GetAssetHooks();

}  // namespace engine
