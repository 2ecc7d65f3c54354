/*
 * Reads action lists from JSON into live objects, and writes operation names and constant
 * arguments back. Read checks an entry's keys, resolves its target through the ReadContext, parses
 * the argument, and hands the finished list to SetBound. The code counts on ReadContext::Fail not
 * returning: what follows a failed check uses the value as if it had passed.
 */
#include "engine/reflect/Handles.h"

#include <limits>

namespace engine {

namespace detail {

// The returned view points into j, so it is valid only while j lives unchanged. An extra key or an
// empty id fails too.
std::string_view RefId(const Json& j, ReadContext& c) {
  if (j.is_object() && j.size() == 1) {
    auto it = j.find("ref");
    if (it != j.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      return it->get_ref<const std::string&>();
  }
  c.Fail("expected a reference {\"ref\": \"id\"}, found " + (j.is_object() ? j.dump() : std::string(j.type_name())));
}

OpArg ActionArgument(const Json& j, ReadContext& c) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Integers are tested before other numbers, so 1 becomes an int and 1.0 a float.
  if (j.is_number_integer()) {
    // An unsigned value above INT64_MAX is clamped before the cast: 18446744073709551615 would
    // otherwise turn into -1 and pass the range check below.
    const int64_t v = j.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX)) : j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) c.Fail("integer out of range");
    return static_cast<int>(v);
  }
  if (j.is_number()) {
    float v = 0;
    Codec<float>::Read(v, j, c);  // refuses what no float holds
    return v;
  }
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object()) {
    Object* o = c.ResolveRef(RefQuery{RefId(j, c), nullptr, [](Object* found) { return found; }});
    return o;
  }
  c.Fail("an argument is a number, a bool, a text or a reference {\"ref\": \"id\"}, not " + std::string(j.type_name()));
}

}  // namespace detail

Json Codec<ActionList>::Write(const ActionList& v) {
  Json out = Json::array();
  for (const auto& e : v.entries()) {
    if (!e.bound()) continue;
    Json entry = Json::object();
    entry["op"] = e.operation;
    // An object argument or a missing one leaves no "arg" key; other values are written as they
    // are.
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (!std::is_same_v<A, std::monostate> && !std::is_same_v<A, Object*>) entry["arg"] = a;
        },
        e.argument);
    out.push_back(std::move(entry));
  }
  return out;
}

void Codec<ActionList>::Read(ActionList& v, const Json& j, ReadContext& c) {
  if (j.is_null()) {
    v.SetBound({});
    return;
  }
  if (!j.is_array()) c.Fail("expected a list of actions, found " + std::string(j.type_name()));
  // Built aside, so v keeps its old entries when a later one fails.
  std::vector<ActionList::Entry> bound;
  bound.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ReadContext::Step step(c, "[" + std::to_string(i) + "]");
    const Json& e = j[i];
    if (!e.is_object()) c.Fail("expected an action {\"target\": {\"ref\": \"id\"}, \"op\": \"Name\"}, found " + std::string(e.type_name()));
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
        c.Fail("unknown key \"" + it.key() + "\" in an action; use target, component, op and arg");
    auto op = e.find("op");
    if (op == e.end() || !op->is_string() || op->get_ref<const std::string&>().empty())
      c.Fail("an action needs \"op\": the operation's name");
    auto target = e.find("target");
    if (target == e.end()) c.Fail("an action needs \"target\": {\"ref\": \"id\"}");
    std::string_view component;
    if (auto comp = e.find("component"); comp != e.end()) {
      if (!comp->is_string()) c.Fail("\"component\" is a component type name");
      component = comp->get_ref<const std::string&>();
    }
    auto arg = e.find("arg");
    const Json* argJson = arg == e.end() ? nullptr : &*arg;
    ActionList::Entry entry;
    {
      ReadContext::Step at(c, "target");
      // component is empty when its key is absent, and argJson is null without an "arg" key. The
      // resolver gets the argument as raw JSON, before it is parsed below.
      entry.target = c.ResolveActionTarget(ActionQuery{detail::RefId(*target, c), component, op->get_ref<const std::string&>(), argJson});
    }
    entry.operation = op->get<std::string>();
    if (argJson) {
      ReadContext::Step at(c, "arg");
      OpArg value = detail::ActionArgument(*argJson, c);
      if (auto* o = std::get_if<Object*>(&value)) {
        entry.argumentObject = *o;
        // The object is kept in argumentObject. The typed null holds the variant on its Object*
        // alternative, so the argument still counts as an object and Write skips it.
        value = static_cast<Object*>(nullptr);
      }
      entry.argument = std::move(value);
    }
    bound.push_back(std::move(entry));
  }
  v.SetBound(std::move(bound));
}

}  // namespace engine
