#include "engine/json/Json.h"

#include <cstring>

namespace engine {

namespace {
std::string Named(std::string_view source) { return source.empty() ? std::string("<text>") : std::string(source); }

// The text as a whole cannot be read: the message names the source and the place, and the
// detail alone lets a caller that names the file itself say the rest.
[[noreturn]] void FailToParse(std::string_view source, const std::string& path, const std::string& detail) {
  throw JsonError(Named(source) + (path.empty() ? "" : ": " + path) + ": " + detail, path, detail);
}

// Depth is checked before parsing, so a hostile text never reaches the parser's recursion.
void CheckDepth(std::string_view text, std::string_view source) {
  int depth = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end; ++p) {
    char c = *p;
    if (c == '"') {
      // Jump to the closing quote: the first one after an even run of backslashes.
      for (;;) {
        p = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
        if (!p) return;  // unterminated: the parser reports it
        const char* q = p;
        while (q > begin && q[-1] == '\\') --q;
        if ((p - q) % 2 == 0) break;
      }
    } else if (c == '{' || c == '[') {
      if (++depth > JsonLimits::maxDepth)
        FailToParse(source, "", "nested deeper than " + std::to_string(JsonLimits::maxDepth) + " levels");
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}

// Builds the same tree as Json::parse. The library's own builder adds each key to its object
// before the value is read, so an object's vector grows with its finished members in it, and
// ordered_json's members (const keys) are copied on growth, whole subtrees included. Here an
// object's members wait on a shared stack until it closes and then move into a vector sized once.
class TreeBuilder {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Add(Json(v)); }
  bool string(Json::string_t& v) { return Add(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Add(Json::binary(std::move(v))); }
  bool key(Json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  /// Where the parse stands ("scenes[2].name"), for an error found there.
  std::string Path() const {
    std::string out;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Json& parent = frames_[i].value;
      if (parent.is_array()) {
        out += "[" + std::to_string(parent.size()) + "]";
        continue;
      }
      const std::string& key = i + 1 < frames_.size() ? frames_[i + 1].key : key_;
      if (key.empty()) break;
      if (!out.empty()) out += '.';
      out += key;
    }
    return out;
  }
  bool start_object(std::size_t) {
    frames_.push_back({Json(Json::value_t::object), std::move(key_), members_.size()});
    return true;
  }
  bool end_object() {
    Frame& f = frames_.back();
    auto& object = *f.value.get_ptr<Json::object_t*>();
    object.reserve(members_.size() - f.firstMember);
    for (size_t i = f.firstMember; i < members_.size(); ++i) {
      // A repeated key keeps its first place and its last value, as the library's parse does.
      auto [it, added] = object.emplace(members_[i].first, std::move(members_[i].second));
      if (!added) it->second = std::move(members_[i].second);
    }
    members_.resize(f.firstMember);
    return Close();
  }
  bool start_array(std::size_t) {
    frames_.push_back({Json(Json::value_t::array), std::move(key_), 0});
    return true;
  }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  struct Frame {
    Json value;
    std::string key;  // its key in the enclosing object
    size_t firstMember;
  };
  bool Add(Json&& v) {
    if (frames_.empty())
      root_ = std::move(v);
    else if (frames_.back().value.is_array())
      frames_.back().value.get_ptr<Json::array_t*>()->push_back(std::move(v));
    else
      members_.emplace_back(std::move(key_), std::move(v));
    return true;
  }
  bool Close() {
    Json value = std::move(frames_.back().value);
    key_ = std::move(frames_.back().key);
    frames_.pop_back();
    return Add(std::move(value));
  }
  Json& root_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::string, Json>> members_;
  std::string key_;
};
}  // namespace

Json ParseJson(std::string_view text, std::string_view source) {
  if (text.size() > JsonLimits::maxBytes)
    FailToParse(source, "", "text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                                std::to_string(JsonLimits::maxBytes));
  CheckDepth(text, source);
  Json root;
  TreeBuilder builder(root);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    // Every failure of the library (a number too big for a double as much as bad syntax) is a
    // parse error of this text, at the place the parse had reached.
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " prefix.
    if (auto at = what.find("] "); what.rfind("[json.exception", 0) == 0 && at != std::string::npos) what.erase(0, at + 2);
    FailToParse(source, builder.Path(), "not valid JSON: " + what);
  }
  return root;
}

std::string DumpJson(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::type_error& e) {
    detail::FailToWrite(e);
  }
}

namespace detail {
void FailToWrite(const Json::type_error& e) {
  throw JsonError(std::string("cannot write JSON: a text is not valid UTF-8 (") + e.what() + ")");
}

void ReadRecord(const TypeInfo& type, void* self, std::string_view text, std::string_view source) {
  Json doc = ParseJson(text, source);
  ReadContext ctx;
  ctx.source = Named(source);
  try {
    if (!doc.is_object()) ctx.Fail("expected an object for " + type.name + ", found " + std::string(doc.type_name()));
    ReadFields(type, self, doc, ctx);
  } catch (const JsonError&) {
    throw;
  } catch (const ReadError& e) {
    throw JsonError(e.what());
  }
  try {
    if (type.afterRead) type.afterRead(self);
  } catch (const JsonError&) {
    throw;
  } catch (const ReadError& e) {
    throw JsonError(ctx.source + ": " + e.what());
  }
}
}  // namespace detail

}  // namespace engine
