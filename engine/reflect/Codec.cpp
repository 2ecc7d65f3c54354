#include "engine/reflect/Codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {

std::string ReadContext::FieldPath() const {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i && path[i][0] != '[') out += '.';
    out += path[i];
  }
  return out;
}

std::string ReadContext::Where() const {
  std::string out = source.empty() ? std::string("<text>") : source;
  if (!path.empty()) out += ": " + FieldPath();
  return out;
}

void ReadContext::Fail(const std::string& what) const { throw ReadError(Where() + ": " + what, FieldPath(), what); }

Object* ReadContext::ResolveRef(const RefQuery&) {
  Fail("a reference {\"ref\": ...} only resolves inside a scene or template file");
}

Object* ReadContext::ResolveActionTarget(const ActionQuery&) {
  Fail("an action target only resolves inside a scene or template file");
}

std::shared_ptr<void> ReadContext::ResolveAsset(const AssetQuery& query) {
  auto& hooks = GetAssetHooks();
  if (!hooks.resolve) Fail("asset \"" + std::string(query.name) + "\" cannot be resolved: no content module is linked");
  std::string error;
  auto asset = hooks.resolve(query, error);
  if (!asset) Fail(error);
  return asset;
}

AssetHooks& GetAssetHooks() {
  static AssetHooks hooks;
  return hooks;
}

void Codec<Color>::Read(Color& v, const Json& j, ReadContext& c) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float* ch[] = {&v.r, &v.g, &v.b, &v.a};
    for (size_t i = 0; i < j.size(); ++i) Codec<float>::Read(*ch[i], j[i], c);
    if (j.size() == 3) v.a = 1;
    return;
  }
  if (j.is_object()) {
    float* ch[] = {&v.r, &v.g, &v.b, &v.a};
    const char* keys[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
      if (auto it = j.find(keys[i]); it != j.end()) Codec<float>::Read(*ch[i], *it, c);
    return;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.f; };
      v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
      return;
    }
  }
  c.Fail("expected a colour: [r, g, b, a] in 0..1 or \"#RRGGBB\"");
}

namespace {
// Whether any of the 8 bytes needs more than copying: a control character, '"', '\\', DEL or
// a byte of a multi-byte character (exact per word, no false alarms).
inline bool NeedsEscape(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const uint64_t quote = w ^ (kOnes * '"'), slash = w ^ (kOnes * '\\');
  const uint64_t below = (w - kOnes * 0x20) & ~w;
  const uint64_t isQuote = (quote - kOnes) & ~quote, isSlash = (slash - kOnes) & ~slash;
  const uint64_t above = (w + kOnes * (0x7F - 0x7E)) | w;  // high bit: byte >= 0x7F
  return ((below | isQuote | isSlash | above) & kHigh) != 0;
}
}  // namespace

void AppendJsonString(std::string_view text, TextOut& out) {
  // Plain printable ASCII goes as it is; anything else takes the library's escaping, so the text
  // and the errors match dump() exactly.
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  bool plain = true;
  for (; plain && i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    plain = !NeedsEscape(w);
  }
  if (plain && i < n) {
    // The last few bytes: the word ending with them (its start checked already), or for a short
    // text the bytes themselves, padded with spaces.
    uint64_t w = 0x2020202020202020u;
    if (n >= 8)
      std::memcpy(&w, p + n - 8, 8);
    else
      for (size_t k = 0; k < n; ++k) w = (w << 8) | static_cast<unsigned char>(p[k]);
    plain = !NeedsEscape(w);
  }
  if (!plain) {
    out.Put(Json(std::string(text)).dump());
    return;
  }
  char* d = out.Room(n + 2);
  d[0] = '"';
  TextOut::Copy(d + 1, p, n);
  d[n + 1] = '"';
  out.Advance(n + 2);
}

void AppendJsonNumber(double v, TextOut& out) {
  if (!std::isfinite(v)) {
    out.Put("null");
    return;
  }
  char* d = out.Room(64);
  out.Advance(static_cast<size_t>(nlohmann::detail::to_chars(d, d + 64, v) - d));
}

void AppendJsonFloat(float v, TextOut& out) {
  if (!std::isfinite(v)) {
    out.Put("null");
    return;
  }
  char buf[64];
  char* p = buf;
  if (std::signbit(v)) {
    *p++ = '-';
    v = -v;
  }
  if (v == 0) {
    out.Put(std::string_view(buf, static_cast<size_t>(p - buf)));
    out.Put("0.0");
    return;
  }
  // Whole numbers and short binary fractions (scores, balances, halves), exactly: v = n / 2^k with
  // k fractional bits has exactly k decimal places, and when 10^-k is wider than half a step
  // between floats around v no shorter decimal reads back as v, so these digits are the shortest
  // (and the library's text for such a double: compared over every float the branch takes).
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int e2 = static_cast<int>(bits >> 23) - 127;  // v in [2^e2, 2^(e2+1)); v > 0 here
  if (e2 >= -9 && e2 < 24) {
    const uint32_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int fractionBits = std::max(0, 23 - e2 - std::countr_zero(mantissa));
    static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    if (fractionBits <= 9 && (uint64_t{1} << (24 - e2)) > kPow10[fractionBits]) {
      // v * 2^k is the whole number n, and n * 5^k the digits of v with k decimal places.
      uint64_t digits = uint64_t{mantissa} >> (23 - e2 - fractionBits);
      for (int i = 0; i < fractionBits; ++i) digits *= 5;
      const int len = static_cast<int>(std::to_chars(p, p + 24, digits).ptr - p);
      char* end = nlohmann::detail::dtoa_impl::format_buffer(p, len, -fractionBits, -4, std::numeric_limits<double>::digits10);
      out.Put(std::string_view(buf, static_cast<size_t>(end - buf)));
      return;
    }
  }
  // Any other float: as Codec<float>::AsDouble gives it (the library's shortest text for a
  // double is not always the shortest, so only the library can say which digits it writes).
  out.Put(std::string_view(buf, static_cast<size_t>(p - buf)));
  AppendJsonNumber(Codec<float>::AsDouble(v), out);
}

namespace {
void AppendFieldsText(const TypeInfo& type, const void* self, TextOut& out, bool& first) {
  if (type.base) AppendFieldsText(*type.base, self, out, first);
  for (const Field& f : type.fields) {
    if (!first) out.Put(',');
    first = false;
    if (!f.keyText.empty()) {
      out.Put(f.keyText);
    } else {
      AppendJsonString(f.name, out);
      out.Put(':');
    }
    if (f.writeText)
      f.writeText(self, out);
    else
      out.Put(f.write(self).dump());
  }
}
}  // namespace

void WriteFieldsText(const TypeInfo& type, const void* self, TextOut& out) {
  out.Put('{');
  bool first = true;
  AppendFieldsText(type, self, out, first);
  out.Put('}');
}

void TextOut::Grow(size_t n) {
  // The reserved capacity first, then doubling: few resizes, each zero-filling only new room.
  s_.resize(std::max({s_.capacity(), 2 * s_.size(), at_ + n + 256}));
}

std::string FieldKeyText(std::string_view name) {
  for (char c : name)
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return {};
  std::string text;
  text.reserve(name.size() + 3);
  text += '"';
  text += name;
  text += "\":";
  return text;
}

void AppendJsonString(std::string_view text, std::string& out) {
  TextOut t(out);
  AppendJsonString(text, t);
  t.Finish();
}

void AppendJsonNumber(double v, std::string& out) {
  TextOut t(out);
  AppendJsonNumber(v, t);
  t.Finish();
}

void AppendJsonFloat(float v, std::string& out) {
  TextOut t(out);
  AppendJsonFloat(v, t);
  t.Finish();
}

Json WriteFields(const TypeInfo& type, const void* self) {
  Json out = Json::object();
  for (const Field* f : type.AllFields()) out[f->name] = f->write(self);
  return out;
}

namespace {
// Base fields first, without gathering them into a list for every record read.
void ReadOwnFields(const TypeInfo& type, void* self, const Json& j, ReadContext& c) {
  if (type.base) ReadOwnFields(*type.base, self, j, c);
  for (const Field& f : type.fields) {
    auto it = j.find(f.name);
    if (it == j.end()) continue;
    ReadContext::Step step(c, f.name);
    f.read(self, *it, c);
  }
}
}  // namespace

void ReadFields(const TypeInfo& type, void* self, const Json& j, ReadContext& c, bool strict) {
  if (strict)
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!type.FindField(it.key())) {
        ReadContext::Step step(c, it.key());
        c.Fail("unknown field for " + type.name);
      }
  ReadOwnFields(type, self, j, c);
}

}  // namespace engine
