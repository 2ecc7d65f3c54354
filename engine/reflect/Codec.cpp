#include "engine/reflect/Codec.h"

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

void AppendJsonString(std::string_view text, std::string& out) {
  // Plain printable ASCII goes as it is; anything else takes the library's escaping, so the text
  // and the errors match dump() exactly.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
  }();
  for (char ch : text)
    if (!kPlain[static_cast<unsigned char>(ch)]) {
      out += Json(std::string(text)).dump();
      return;
    }
  out += '"';
  out.append(text);
  out += '"';
}

void AppendJsonNumber(double v, std::string& out) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

namespace {
void AppendFieldsText(const TypeInfo& type, const void* self, std::string& out, bool& first) {
  if (type.base) AppendFieldsText(*type.base, self, out, first);
  for (const Field& f : type.fields) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(f.name, out);
    out += ':';
    if (f.writeText)
      f.writeText(self, out);
    else
      out += f.write(self).dump();
  }
}
}  // namespace

void WriteFieldsText(const TypeInfo& type, const void* self, std::string& out) {
  out += '{';
  bool first = true;
  AppendFieldsText(type, self, out, first);
  out += '}';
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
