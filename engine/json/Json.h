#pragma once
// Records to and from JSON text through their description (KV_RECORD / KV_DESCRIBE_RECORD):
//
//   struct Score {
//     KV_RECORD(Score)
//     std::string name;
//     float best = 0;
//   };
//   KV_DESCRIBE_RECORD(Score, "Game.Score") { type.Field("name", &Score::name).Field("best", &Score::best); }
//
//   std::string text = engine::ToJson(score);            // {"name":"a","best":0.5}
//   Score back = engine::FromJson<Score>(text);
//   engine::FromJsonOverwrite(R"({"best":2})", back);   // name stays
//
// Fields are written in declaration order, compactly. On reading, a missing key leaves its field
// as it was and an unknown key is ignored. OnBeforeSerialize runs before writing and
// OnAfterDeserialize after reading, on every record that has them.
#include <string>
#include <string_view>

#include "engine/reflect/Codec.h"

namespace engine {

/// Text that is not valid JSON, too big or too deep, or a value that does not fit its field.
/// The message names the source and the path of the value.
class JsonError : public ReadError {
 public:
  using ReadError::ReadError;
};

/// Bounds on text accepted by FromJson.
struct JsonLimits {
  static inline size_t maxBytes = 64u * 1024 * 1024;
  static inline int maxDepth = 256;
};

/// Parses `text`, enforcing JsonLimits; `source` names it in messages. Throws JsonError.
Json ParseJson(std::string_view text, std::string_view source = {});
/// Compact text of a JSON value. Throws JsonError on a text field that is not UTF-8.
std::string DumpJson(const Json& value);

namespace detail {
void ReadRecord(const TypeInfo& type, void* self, std::string_view text, std::string_view source);
[[noreturn]] void FailToWrite(const Json::type_error& e);
}

/// The record as compact JSON (runs its before-writing hook): the text DumpJson gives for its
/// tree, written straight out.
template <Described T>
std::string ToJson(const T& record) {
  // Sized like the last text of the type, so a big record does not grow its text step by step.
  static thread_local size_t lastSize = 0;
  std::string out;
  out.reserve(lastSize);
  try {
    TextOut text(out);
    Codec<T>::WriteText(record, text);
    text.Finish();
    lastSize = out.size();
  } catch (const Json::type_error& e) {
    detail::FailToWrite(e);
  }
  return out;
}

/// Fills the fields of `record` that `text` holds, then runs its after-reading hook.
template <Described T>
void FromJsonOverwrite(std::string_view text, T& record, std::string_view source = {}) {
  detail::ReadRecord(T::StaticType(), &record, text, source);
}

/// A fresh record (default values) filled from `text`.
template <Described T>
T FromJson(std::string_view text, std::string_view source = {}) {
  T record{};
  FromJsonOverwrite(text, record, source);
  return record;
}

}  // namespace engine
