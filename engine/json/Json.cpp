#include "engine/json/Json.h"

#include <cstring>

namespace engine {

namespace {
std::string Named(std::string_view source) { return source.empty() ? std::string("<text>") : std::string(source); }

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
        throw JsonError(Named(source) + ": nested deeper than " + std::to_string(JsonLimits::maxDepth) + " levels");
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}
}  // namespace

Json ParseJson(std::string_view text, std::string_view source) {
  if (text.size() > JsonLimits::maxBytes)
    throw JsonError(Named(source) + ": text of " + std::to_string(text.size()) + " bytes is over the limit of " +
                    std::to_string(JsonLimits::maxBytes));
  CheckDepth(text, source);
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " prefix.
    if (auto at = what.find("] "); what.rfind("[json.exception", 0) == 0 && at != std::string::npos) what.erase(0, at + 2);
    throw JsonError(Named(source) + ": not valid JSON: " + what);
  }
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
