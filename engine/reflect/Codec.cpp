#include "engine/reflect/Codec.h"

namespace engine {

std::string ReadContext::Where() const {
  std::string out = source.empty() ? std::string("<text>") : source;
  if (!path.empty()) {
    out += ": ";
    for (size_t i = 0; i < path.size(); ++i) {
      if (i && path[i][0] != '[') out += '.';
      out += path[i];
    }
  }
  return out;
}

void ReadContext::Fail(const std::string& what) const { throw ReadError(Where() + ": " + what); }

Json WriteFields(const TypeInfo& type, const void* self) {
  Json out = Json::object();
  for (const Field* f : type.AllFields()) out[f->name] = f->write(self);
  return out;
}

void ReadFields(const TypeInfo& type, void* self, const Json& j, ReadContext& c, bool strict) {
  if (strict)
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!type.FindField(it.key())) {
        ReadContext::Step step(c, it.key());
        c.Fail("unknown field for " + type.name);
      }
  for (const Field* f : type.AllFields()) {
    auto it = j.find(f->name);
    if (it == j.end()) continue;
    ReadContext::Step step(c, f->name);
    f->read(self, *it, c);
  }
}

}  // namespace engine
