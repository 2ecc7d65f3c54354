#include "engine/json/Json.h"

#include <charconv>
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

// A quick reader for the common case: ASCII text without \u escapes, numbers that fit. It feeds
// the same builder as the library's parser and gives up (false) on anything else, valid or not,
// so that the library reads that text again: its tree and its error messages stay the only ones.
class QuickReader {
 public:
  QuickReader(std::string_view text, TreeBuilder& out) : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool Read() {
    Skip();
    if (!Value()) return false;
    Skip();
    return p_ == end_;
  }

 private:
  void Skip() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
    p_ += word.size();
    return true;
  }
  bool Value() {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Container(true);
      case '[': return Container(false);
      case '"': return String(text_) && out_.string(text_);
      case 't': return Literal("true") && out_.boolean(true);
      case 'f': return Literal("false") && out_.boolean(false);
      case 'n': return Literal("null") && out_.null();
      default: return Number();
    }
  }
  // An object or an array, its opening bracket under the cursor.
  bool Container(bool object) {
    const char close = object ? '}' : ']';
    ++p_;
    if (object) out_.start_object(static_cast<std::size_t>(-1));
    else out_.start_array(static_cast<std::size_t>(-1));
    Skip();
    for (bool first = true;; first = false) {
      if (first && p_ < end_ && *p_ == close) break;
      Skip();
      if (object) {
        if (p_ == end_ || *p_ != '"' || !String(key_)) return false;
        out_.key(key_);
        Skip();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        Skip();
      }
      if (!Value()) return false;
      Skip();
      if (p_ == end_) return false;
      if (*p_ == close) break;
      if (*p_++ != ',') return false;
    }
    ++p_;
    return object ? out_.end_object() : out_.end_array();
  }
  bool String(std::string& out) {
    out.clear();
    ++p_;
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, static_cast<size_t>(p_ - run));
      if (p_ == end_) return false;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      if (*p_ != '\\' || p_ + 1 == end_) return false;  // a control character or UTF-8: the library's
      switch (p_[1]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;  // \u and anything else
      }
      p_ += 2;
    }
  }
  bool Digits() {
    const char* start = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ > start;
  }
  // The JSON grammar exactly; an integer that does not fit, or a double out of range, is the
  // library's to read.
  bool Number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') ++p_;
    else if (!Digits()) return false;
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
      integer = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
      integer = false;
    }
    if (integer && negative) {
      Json::number_integer_t v = 0;
      auto r = std::from_chars(start, p_, v);
      return r.ec == std::errc() && r.ptr == p_ && out_.number_integer(v);
    }
    if (integer) {
      Json::number_unsigned_t v = 0;
      auto r = std::from_chars(start, p_, v);
      return r.ec == std::errc() && r.ptr == p_ && out_.number_unsigned(v);
    }
    Json::number_float_t v = 0;
    auto r = std::from_chars(start, p_, v);
    return r.ec == std::errc() && r.ptr == p_ && out_.number_float(v, text_);
  }

  const char* p_;
  const char* end_;
  TreeBuilder& out_;
  std::string text_, key_;
};
}  // namespace

Json ParseJson(std::string_view text, std::string_view source) {
  if (text.size() > JsonLimits::maxBytes)
    FailToParse(source, "", "text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                                std::to_string(JsonLimits::maxBytes));
  CheckDepth(text, source);
  Json root;
  {
    TreeBuilder quick(root);
    if (QuickReader(text, quick).Read()) return root;
  }
  root = Json();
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
