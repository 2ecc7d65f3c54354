/*
 * Turns the JSON of a template or scene file into a flat list of nodes with typed field values,
 * from which copies are built later. The work runs in two passes: ParseRoots collects nodes,
 * components, overrides and ids, and Validate then checks the values, as a reference may name an
 * id that appears further down. A nested template is loaded when its node is parsed, so its root's
 * name, transform kind and components are known before the outer node goes on. Problems with the
 * content are gathered in the template instead of stopping the parse, and the parts at fault are
 * left out. Only a file that cannot be read as JSON yields no template.
 */
#include "engine/content/Template.h"

#include <algorithm>

#include "engine/content/Assets.h"
#include "engine/content/ContentContext.h"
#include "engine/json/Json.h"
#include "engine/platform/Files.h"
#include "engine/reflect/ActionList.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Files being parsed right now, outermost first: a nested template already on it includes itself.
std::vector<std::string>& ParsingStack() {
  // One list for all parses, because loading a nested template starts another Parse inside the
  // running one. It has no lock, so parsing must stay on one thread.
  static std::vector<std::string> stack;
  return stack;
}

bool IsRectOnlyField(std::string_view key) {
  // A field that both transforms have says nothing about the kind, so it does not count.
  for (const Field* f : RectTransform::StaticType().AllFields())
    if (f->name == key && !Transform::StaticType().FindField(key)) return true;
  return false;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string TypeName(const Json& j) { return j.type_name(); }

// Keeps field values in declaration order, so that reading a copy does what reading the type does.
void SortByDeclaration(const TypeInfo& type, std::vector<Template::FieldValue>& values) {
  const auto all = type.AllFields();
  // The rank is the field's place in the type. With min, max and value declared, values given as
  // value, min have ranks 2 and 0 and come out as min, value.
  auto rank = [&](const Field* f) { return std::find(all.begin(), all.end(), f) - all.begin(); };
  std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) { return rank(a.field) < rank(b.field); });
}

}  // namespace

/// Turns the JSON of one file into a Template, then checks every field value once all ids are known.
class TemplateParser {
 public:
  TemplateParser(Template& t, ContentContext& ctx) : t_(t), ctx_(ctx) {}

  // Takes one object for a template, and a list or an object holding just "objects" for a scene.
  // When the outer shape is wrong it returns before any node exists, so there is nothing to
  // validate.
  void ParseRoots(const Json& j) {
    if (!t_.scene_) {
      if (!j.is_object()) {
        ctx_.Add("", "a template file holds one root object, not " + TypeName(j));
        return;
      }
      t_.roots_.push_back(ParseNode(j, -1, ""));
    } else {
      const Json* list = &j;
      if (j.is_object()) {
        auto it = j.find("objects");
        // The size check turns away further keys beside "objects", which would otherwise be
        // ignored without a word.
        if (it == j.end() || j.size() != 1) {
          ctx_.Add("", "a scene file is a list of root objects, or {\"objects\": [...]}");
          return;
        }
        list = &*it;
      }
      if (!list->is_array()) {
        ctx_.Add("", "a scene file is a list of root objects, not " + TypeName(*list));
        return;
      }
      for (size_t i = 0; i < list->size(); ++i) {
        const int root = ParseNode((*list)[i], -1, "");
        // An entry that is not an object was reported and gave -1. It is left out and the other
        // roots are kept.
        if (root >= 0) t_.roots_.push_back(root);
      }
    }
    // Has to wait for the last root, because a value in the first may refer to an id in the last.
    Validate();
  }

 private:
  // A node index means nothing without its template, so the two travel together. The pointer is
  // borrowed; the shared pointer in the nesting node keeps the template alive.
  struct NodeRef {
    const Template* t;
    int node;
  };

  // Lists children in the order a built copy has them, since the positions are stored and later
  // handed to GetChild. If the nested root has A and B and this file adds C, the indexes are 0, 1
  // and 2. Build must keep creating nested children first.
  static std::vector<NodeRef> Children(NodeRef r) {
    std::vector<NodeRef> out;
    const auto& n = r.t->nodes_[static_cast<size_t>(r.node)];
    if (n.base && !n.base->roots_.empty()) out = Children({n.base.get(), n.base->roots_[0]});
    // Children placed "under" an object of the nested template are out of reach from further out.
    for (size_t i = static_cast<size_t>(r.node) + 1; i < r.t->nodes_.size(); ++i)
      if (r.t->nodes_[i].parent == r.node && r.t->nodes_[i].under.empty()) out.push_back({r.t, static_cast<int>(i)});
    return out;
  }

  // The component types a copy of the node will carry (nested template's first).
  static void Types(NodeRef r, std::vector<const TypeInfo*>& out) {
    const auto& n = r.t->nodes_[static_cast<size_t>(r.node)];
    if (n.base && !n.base->roots_.empty()) Types({n.base.get(), n.base->roots_[0]}, out);
    for (const auto& c : n.components) out.push_back(c.type);
  }

  // Adds the node and everything below it to the flat list and returns its index, or -1 when the
  // value is not an object. Later problems leave the node in place, so that its children are
  // checked too.
  int ParseNode(const Json& j, int parent, const std::string& parentPath) {
    if (!j.is_object()) {
      ctx_.object = parentPath;
      ctx_.Add("children", "an object is a JSON object {\"name\": ...}, not " + TypeName(j));
      return -1;
    }
    const int index = static_cast<int>(t_.nodes_.size());
    // Claims the slot before anything else, so the index can be given to ids and a parent always
    // precedes its children. The node is filled in a local and moved in further down.
    t_.nodes_.emplace_back();
    Template::Node node;
    node.parent = parent;

    // Read ahead of the other keys, whatever their order, because the default name, the transform
    // kind and the overrides depend on it. If loading fails, the node carries on as one without a
    // template.
    if (auto it = j.find("template"); it != j.end()) node.base = LoadNested(*it, parentPath, j);
    const Template::Node* baseRoot = node.base && !node.base->roots_.empty() ? &node.base->nodes_[static_cast<size_t>(node.base->roots_[0])] : nullptr;

    // Without a name of its own a node takes the nested root's, a template's root takes the
    // file's, so "templates/ui/Menu.json" gives "Menu", and the rest are called "GameObject".
    node.name = baseRoot ? baseRoot->name : (parent < 0 && !t_.scene_ ? Stem(t_.file_) : std::string("GameObject"));
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string()) {
        node.name = it->get<std::string>();
        // Build renames a nested copy only when this is set.
        node.nameSet = true;
      } else {
        ctx_.object = parentPath;
        ctx_.Add("name", "expected a text, found " + TypeName(*it));
      }
    }
    node.path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    ctx_.object = node.path;
    // The nested root brings its own kind of transform, and ParseTransform refuses to change it.
    node.rect = baseRoot ? baseRoot->rect : false;

    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = *it;
      if (key == "name" || key == "template") continue;
      if (key == "under") {
        // The parent was moved into its slot before its children were parsed, so its nested
        // template can be read here.
        const Template::Node* up = parent >= 0 ? &t_.nodes_[static_cast<size_t>(parent)] : nullptr;
        if (!up || !up->base || up->base->roots_.empty()) {
          ctx_.Add("under", "only a child of an object that nests a \"template\" can go under one of its objects");
        } else if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
          ctx_.Add("under", "expected a path of child names \"A/B\", found " + TypeName(v));
        } else {
          ResolvePath(*up, v.get<std::string>(), node.under);
        }
        continue;
      }
      if (key == "tag") {
        if (v.is_string()) node.tag = v.get<std::string>();
        else ctx_.Add("tag", "expected a text, found " + TypeName(v));
      } else if (key == "active") {
        if (v.is_boolean()) node.active = v.get<bool>();
        else ctx_.Add("active", "expected true or false, found " + TypeName(v));
      } else if (key == "id") {
        // Component -1 makes the id stand for the object itself.
        AddId(v, Template::Target{index, -1, nullptr, false});
      } else if (key == "transform") {
        ParseTransform(v, node, baseRoot != nullptr);
      } else if (key == "components") {
        ParseComponents(v, node, index);
      } else if (key == "children" || key == "overrides") {
        // after this object's own keys: children need its index, overrides its nested template
      } else {
        ctx_.Add(key, "unknown key; an object has name, tag, active, id, transform, components, children, under, "
                      "template and overrides");
      }
    }
    if (auto it = j.find("overrides"); it != j.end()) {
      if (!node.base) {
        // If there is a "template" key that failed to load, that is already reported, so a second
        // message is left out.
        if (!j.contains("template")) ctx_.Add("overrides", "overrides only apply to a nested \"template\"");
      } else {
        ParseOverrides(*it, node);
      }
    }
    // Must come before the children: they look up this node for "under", and parsing them can move
    // the whole list in memory.
    t_.nodes_[static_cast<size_t>(index)] = std::move(node);

    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) {
        ctx_.object = t_.nodes_[static_cast<size_t>(index)].path;
        ctx_.Add("children", "expected a list of objects, found " + TypeName(*it));
      } else {
        // A copy, because the string in the node may move when the children make the list grow.
        const std::string path = t_.nodes_[static_cast<size_t>(index)].path;
        for (const Json& child : *it) ParseNode(child, index, path);
      }
    }
    return index;
  }

  std::shared_ptr<const Template> LoadNested(const Json& v, const std::string& parentPath, const Json& j) {
    auto name = j.find("name");
    // The node's name is not settled yet, so a likely one is worked out here for the path shown
    // with problems: the given name, else the file's stem.
    const std::string own = name != j.end() && name->is_string() ? name->get<std::string>() : v.is_string() ? Stem(v.get<std::string>()) : "GameObject";
    ctx_.object = parentPath.empty() ? own : parentPath + "/" + own;
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      ctx_.Add("template", "expected the path of a template file, found " + TypeName(v));
      return nullptr;
    }
    std::string path = v.get<std::string>();
    // Brings short forms to one spelling: "ui/Menu" becomes "templates/ui/Menu.json". The
    // comparison with the parsing stack needs this, as it compares plain strings.
    if (path.rfind("templates/", 0) != 0) path = "templates/" + path;
    if (path.size() < 5 || path.substr(path.size() - 5) != ".json") path += ".json";
    auto& stack = ParsingStack();
    // Must run before the load, which would otherwise parse the same files round and round.
    // Starting at the first match leaves out files that merely lead to the loop: A nesting B
    // nesting A reads "templates/A.json -> templates/B.json -> templates/A.json".
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
      std::string chain;
      for (auto it = std::find(stack.begin(), stack.end(), path); it != stack.end(); ++it) chain += *it + " -> ";
      ctx_.Add("template", "the template includes itself: " + chain + path);
      return nullptr;
    }
    std::string error;
    auto nested = Assets::TryLoad<Template>(path, error);
    if (!nested) {
      ctx_.Add("template", error);
      return nullptr;
    }
    // Refusing a template without a root means that a node with a base has a first root to use,
    // which ResolvePath, ParseOverrides and TypesOf count on.
    if (nested->roots_.empty()) {
      ctx_.Add("template", Quote(path) + " has no root object to copy");
      return nullptr;
    }
    return nested;
  }

  void AddId(const Json& v, Template::Target target) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      ctx_.Add("id", "expected a non-empty text, found " + TypeName(v));
      return;
    }
    const std::string& id = v.get_ref<const std::string&>();
    // The first holder keeps the id, since emplace does not replace an entry, and the later one is
    // reported.
    if (!t_.ids_.emplace(id, target).second) ctx_.Add("id", "the id " + Quote(id) + " is used twice in this file; ids must be unique");
  }

  void ParseTransform(const Json& v, Template::Node& node, bool nested) {
    ReadContext::Step step(ctx_, "transform");
    if (!v.is_object()) {
      ctx_.Add("expected an object of transform fields, found " + TypeName(v));
      return;
    }
    // Starts as the nested root's kind, or plain. An explicit "type" decides; without one, a
    // single field that only a rect has is enough to make a fresh object a rect.
    bool rect = node.rect;
    if (auto it = v.find("type"); it != v.end()) {
      if (*it == "rect") rect = true;
      else if (*it == "plain") rect = false;
      else ctx_.Add("type", "a transform's type is \"plain\" or \"rect\", not " + it->dump());
    } else if (!nested) {
      for (auto f = v.begin(); f != v.end(); ++f) rect = rect || IsRectOnlyField(f.key());
    }
    if (nested && rect != node.rect) {
      ctx_.Add(std::string("the nested template's root has a ") + (node.rect ? "rect" : "plain") + " transform");
      // Going back to the nested kind lets the remaining fields be checked against the transform
      // the copy will really have.
      rect = node.rect;
    }
    node.rect = rect;
    const TypeInfo& type = rect ? RectTransform::StaticType() : Transform::StaticType();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "type") continue;
      ReadContext::Step field(ctx_, it.key());
      // Kept apart from the field values, as it is applied through a setter after them. It can be
      // read at once because a vector needs no ids.
      if (it.key() == "localEulerAngles") {
        glm::vec3 euler{0.f};
        if (ctx_.Try([&] { Codec<glm::vec3>::Read(euler, *it, ctx_); })) node.euler = euler;
        continue;
      }
      const Field* f = type.FindField(it.key());
      if (!f) {
        ctx_.Add("unknown field for " + type.name + (rect ? "" : " (a UI object needs \"type\": \"rect\")"));
        continue;
      }
      node.transform.push_back({f, *it});
    }
    SortByDeclaration(type, node.transform);
  }

  // Only components that can be created get a place in the node and a flat index; the others are
  // reported and skipped.
  void ParseComponents(const Json& v, Template::Node& node, int index) {
    if (!v.is_array()) {
      ctx_.Add("components", "expected a list of components, found " + TypeName(v));
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      ReadContext::Step step(ctx_, "components[" + std::to_string(i) + "]");
      const Json& c = v[i];
      if (!c.is_object()) {
        ctx_.Add("expected a component {\"type\": ..., \"fields\": {...}}, found " + TypeName(c));
        continue;
      }
      auto typeIt = c.find("type");
      const TypeInfo* type = nullptr;
      std::string problem;
      if (typeIt == c.end() || !typeIt->is_string()) {
        problem = "a component needs \"type\": its registered type name";
      } else if (!(type = TypeRegistry::Find(typeIt->get<std::string>()))) {
        problem = "unknown component type " + typeIt->dump() + ": no component is described under that name; check the spelling";
      } else if (type->IsA(Transform::StaticType())) {
        problem = "the transform is given by the object's \"transform\" key, not as a component";
        type = nullptr;
      } else if (!type->IsA(Component::StaticType()) || !type->create) {
        problem = type->name + " cannot be added from content: it is not a component with a default constructor";
        type = nullptr;
      }
      if (!type) {
        // Puts the type name, when there is one, in place of the list index, so the problem names
        // the component as the author wrote it.
        ctx_.path.back() = typeIt != c.end() && typeIt->is_string() ? typeIt->get<std::string>() : "components[" + std::to_string(i) + "]";
        ctx_.Add(problem);
        // Keeps the id of a dropped component as broken, so references to it resolve to nothing
        // instead of being reported as unknown. An id already taken is left as it is.
        if (auto id = c.find("id"); id != c.end() && id->is_string()) t_.ids_.emplace(id->get<std::string>(), Template::Target{index, -1, nullptr, true});
        continue;
      }
      ctx_.path.back() = type->name;
      Template::ComponentProto proto;
      proto.type = type;
      // Counts through the whole file and only for components that are kept, matching the size
      // Build gives its list.
      const int flat = t_.componentCount_++;
      for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        if (key == "id") {
          AddId(*it, Template::Target{index, flat, type, false});
        } else if (key == "enabled") {
          if (it->is_boolean()) proto.enabled = it->get<bool>();
          else ctx_.Add("enabled", "expected true or false, found " + TypeName(*it));
        } else if (key == "fields") {
          ParseFields(*it, *type, proto.fields);
        } else {
          ctx_.Add(key, "unknown key; a component has type, id, enabled and fields");
        }
      }
      node.components.push_back(std::move(proto));
    }
    // The node's components were counted in one run, as its children are parsed later. If the
    // count was 3 and two of three entries were kept, it is now 5, and 5 - 2 gives 3 as the first.
    if (!node.components.empty()) node.firstComponent = t_.componentCount_ - static_cast<int>(node.components.size());
  }

  void ParseFields(const Json& v, const TypeInfo& type, std::vector<Template::FieldValue>& out) {
    if (!v.is_object()) {
      ctx_.Add("fields", "expected an object of field values, found " + TypeName(v));
      return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
      const Field* f = type.FindField(it.key());
      // An unknown field is reported and not stored, so each stored value has a field to be read
      // by.
      if (!f) {
        ReadContext::Step step(ctx_, it.key());
        ctx_.Add("unknown field for " + type.name);
        continue;
      }
      out.push_back({f, *it});
    }
    SortByDeclaration(type, out);
  }

  // Walks `path` from the root of the template that `node` nests; reports a name that is not there.
  std::optional<NodeRef> ResolvePath(const Template::Node& node, const std::string& path, std::vector<int>& childPath) {
    // Needs a node whose template loaded. An empty path leaves the loop unentered and yields the
    // nested root itself.
    NodeRef at{node.base.get(), node.base->roots_[0]};
    std::string_view rest = path;
    while (!rest.empty()) {
      const size_t slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      // Without a slash the part is the whole rest, and the rest becomes empty to end the loop.
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      const auto kids = Children(at);
      int found = -1;
      // Names need not be unique among children; the first match wins.
      for (size_t k = 0; k < kids.size(); ++k)
        if (kids[k].t->nodes_[static_cast<size_t>(kids[k].node)].name == part) {
          found = static_cast<int>(k);
          break;
        }
      if (found < 0) {
        ctx_.Add("path", "no object " + Quote(part) + " on the path " + Quote(path) + " below the root of " + node.base->file_);
        return std::nullopt;
      }
      // Stores positions, not names, so a copy can be walked even if its objects are renamed. With
      // Icon and Panel under the root and Play under Panel, "Panel/Play" gives 1, 0.
      childPath.push_back(found);
      at = kids[static_cast<size_t>(found)];
    }
    return at;
  }

  void ParseOverrides(const Json& v, Template::Node& node) {
    if (!v.is_array()) {
      ctx_.Add("overrides", "expected a list of {\"path\": ..., \"type\": ..., \"fields\": {...}}, found " + TypeName(v));
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      ReadContext::Step step(ctx_, "overrides[" + std::to_string(i) + "]");
      const Json& o = v[i];
      if (!o.is_object()) {
        ctx_.Add("expected an override object, found " + TypeName(o));
        continue;
      }
      Template::Override ov;
      // Without a path the override applies to the nested root.
      NodeRef at{node.base.get(), node.base->roots_[0]};
      bool ok = true;
      if (auto p = o.find("path"); p != o.end()) {
        if (!p->is_string()) {
          ctx_.Add("path", "expected a path of child names \"A/B\", found " + TypeName(*p));
          continue;
        }
        ov.path = p->get<std::string>();
        auto reached = ResolvePath(node, ov.path, ov.childPath);
        // ResolvePath has reported the missing name, and without a target the entry is dropped.
        if (!reached) continue;
        at = *reached;
      }
      for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& key = it.key();
        // Fields wait until the loop is done, because they need the type, which may come after
        // them in the JSON.
        if (key == "path" || key == "fields") continue;
        if (key == "type") {
          const TypeInfo* type = it->is_string() ? TypeRegistry::Find(it->get<std::string>()) : nullptr;
          if (!type) {
            ctx_.Add("type", "unknown component type " + it->dump());
            ok = false;
            continue;
          }
          std::vector<const TypeInfo*> types;
          Types(at, types);
          // Transforms are not in the component lists, yet each object has one, so they skip the
          // search below. For other types a base type of a carried component is accepted too.
          const bool transform = type->IsA(Transform::StaticType());
          if (!transform && std::none_of(types.begin(), types.end(), [&](const TypeInfo* t) { return t && t->IsA(*type); })) {
            ctx_.Add("type", "the object " + Quote(ov.path.empty() ? at.t->nodes_[static_cast<size_t>(at.node)].name : ov.path) +
                                 " of " + node.base->file_ + " has no " + type->name + " component");
            ok = false;
            continue;
          }
          ov.type = type;
        } else if (key == "active") {
          if (it->is_boolean()) ov.active = it->get<bool>();
          else ctx_.Add("active", "expected true or false, found " + TypeName(*it));
        } else if (key == "enabled") {
          if (it->is_boolean()) ov.enabled = it->get<bool>();
          else ctx_.Add("enabled", "expected true or false, found " + TypeName(*it));
        } else {
          ctx_.Add(key, "unknown key; an override has path, type, active, enabled and fields");
        }
      }
      // A wrong type drops the whole override, while a wrong "active" or "enabled" loses only that
      // value.
      if (!ok) continue;
      if (auto f = o.find("fields"); f != o.end()) {
        if (!ov.type) {
          ctx_.Add("fields", "fields need the \"type\" of the component they belong to");
          continue;
        }
        ReadContext::Step typeStep(ctx_, ov.type->name);
        ParseFields(*f, *ov.type, ov.fields);
      }
      if (ov.enabled && !ov.type) {
        ctx_.Add("enabled", "\"enabled\" needs the \"type\" of the component");
        // Clears just this part, so an "active" in the same entry still applies.
        ov.enabled.reset();
      }
      node.overrides.push_back(std::move(ov));
    }
  }

  // Each value is read once into a scratch value of its field's type; one that does not read is
  // reported and left out of the copies.
  void CheckValues(std::vector<Template::FieldValue>& values) {
    // Try reports the failure and returns false, which removes the value. A copy then keeps
    // whatever the type or the nested template sets for that field.
    std::erase_if(values, [&](const Template::FieldValue& fv) {
      ReadContext::Step step(ctx_, fv.field->name);
      return !ctx_.Try([&] { fv.field->check(fv.value, ctx_); });
    });
  }

  void Validate() {
    // Covers this file's nodes only; a nested template's values were checked against its own ids
    // when it was parsed. Override values written here are checked with the ids of this file, just
    // as ApplyFields resolves them.
    for (auto& node : t_.nodes_) {
      ctx_.object = node.path;
      ctx_.path.clear();
      {
        ReadContext::Step step(ctx_, "transform");
        CheckValues(node.transform);
      }
      for (auto& c : node.components) {
        ReadContext::Step step(ctx_, c.type->name);
        CheckValues(c.fields);
      }
      for (size_t i = 0; i < node.overrides.size(); ++i) {
        auto& ov = node.overrides[i];
        // Without a type there are no fields to check, as ParseOverrides refuses that pairing.
        if (!ov.type) continue;
        ReadContext::Step step(ctx_, "overrides[" + std::to_string(i) + "]");
        ReadContext::Step type(ctx_, ov.type->name);
        CheckValues(ov.fields);
      }
    }
  }

  static std::string Stem(const std::string& file) {
    // With no slash the search gives npos, and adding 1 wraps to 0, so the whole string is taken.
    std::string name = file.substr(file.find_last_of('/') + 1);
    // Cuts at the last dot only, so "Menu.small.json" gives "Menu.small". A name that starts with
    // its only dot is kept whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? std::string("GameObject") : name;
  }

  Template& t_;
  ContentContext& ctx_;
};

namespace {

/// Checks references and action targets against the parsed file, before any copy exists.
class CheckContext : public ContentContext {
 public:
  // Refers to the template while it is still being filled, so its lookups are complete only once
  // all nodes are parsed.
  CheckContext(const Template& t, std::vector<Problem>* problems) : ContentContext(t.file(), problems), t_(t) {}

  // No objects exist yet, so the result is null even when the reference is good; a bad one shows
  // as a thrown Fail. Without a component type in the query, only the id is checked.
  Object* ResolveRef(const RefQuery& q) override {
    const Template::Target* target = Find(q.id);
    if (!target || target->broken || !q.component) return nullptr;
    // An id on a component must itself be of the wanted type, while an id on an object is
    // satisfied by any of its components or its transform.
    if (target->component >= 0) {
      if (!target->type->IsA(*q.component))
        Fail(Quote(q.id) + " is a " + target->type->name + ", not a " + q.component->name);
      return nullptr;
    }
    if (!HasType(target->node, *q.component))
      Fail("the object " + Quote(NodePath(target->node)) + " (id " + Quote(q.id) + ") has no " + q.component->name + " component");
    return nullptr;
  }

  // First gathers the types that may carry the operation, then looks for the operation in them and
  // checks the argument. As with ResolveRef, null is the answer for a good target.
  Object* ResolveActionTarget(const ActionQuery& q) override {
    const Template::Target* target = Find(q.id);
    if (!target || target->broken) return nullptr;
    std::vector<const TypeInfo*> candidates;
    bool objectTarget = false;
    if (!q.component.empty()) {
      const TypeInfo* named = TypeRegistry::Find(q.component);
      if (!named) Fail("unknown component type " + Quote(q.component));
      if (target->component >= 0 ? !target->type->IsA(*named) : !HasType(target->node, *named))
        Fail("the target " + Quote(q.id) + " has no " + named->name + " component");
      // A named component is the only candidate, so the operation must be known to that type or
      // its bases, even if the target's real type offers more.
      candidates.push_back(named);
    } else if (target->component >= 0) {
      candidates.push_back(target->type);
    } else {
      objectTarget = true;
      TypesOf(target->node, candidates);
    }
    auto fits = [&](const Operation& op, const std::string& who) {
      if (!ActionList::ArgumentFits(op.arg, q.arg))
        Fail(Quote(op.name) + " of " + who + " takes " + ToString(op.arg) + ", but the action gives " +
             (q.arg ? q.arg->dump() : std::string("no argument")));
      // The further check only concerns operations that take a component, given as a reference.
      if (!op.argComponent || !q.arg || !q.arg->is_object() || !q.arg->at("ref").is_string()) return;
      // The argument is another reference: it must carry what the operation takes.
      const std::string& argId = q.arg->at("ref").get_ref<const std::string&>();
      auto named = t_.ids().find(argId);
      if (named == t_.ids().end() || named->second.broken) return;  // reported when the argument is read
      const Template::Target& a = named->second;
      if (a.component >= 0 ? !a.type->IsA(*op.argComponent) : !HasType(a.node, *op.argComponent))
        Fail(Quote(op.name) + " of " + who + " takes a " + op.argComponent->name + ", but " + Quote(argId) + " has none");
    };
    // Built-in operations come first, so one of them hides a component's operation of the same
    // name.
    if (const Operation* builtin = ActionList::Builtin(objectTarget, q.operation)) {
      fits(*builtin, objectTarget ? "an object" : "a component");
      return nullptr;
    }
    bool any = false;
    for (const TypeInfo* type : candidates)
      if (const Operation* op = type ? type->FindOperation(q.operation) : nullptr) {
        // For an object, each component that has the operation must accept the argument; one that
        // does not fails the action even if another would.
        fits(*op, type->name);
        any = true;
      }
    if (!any) {
      // Unless the target is a whole object, exactly one candidate was added above, so the first
      // entry exists.
      if (!objectTarget) Fail(candidates[0]->name + " has no operation " + Quote(q.operation) + OperationList(candidates[0]));
      Fail("no component of the object " + Quote(NodePath(target->node)) + " has an operation " + Quote(q.operation));
    }
    return nullptr;
  }

 private:
  const Template::Target* Find(std::string_view id) {
    auto it = t_.ids().find(std::string(id));
    if (it == t_.ids().end())
      Fail("no object or component has the id " + Quote(id) + " in this file; give one \"id\": " + Quote(id));
    return &it->second;
  }
  // Collects the component types of a node, innermost template first. The list should be empty on
  // entry, as inner types go to its front.
  void TypesOf(int node, std::vector<const TypeInfo*>& out) const {
    const auto& n = t_.nodes()[static_cast<size_t>(node)];
    for (const Template* base = n.base.get(); base; ) {
      // The nested root's own types, including what it nests in turn.
      const auto& root = base->nodes()[0];
      std::vector<const TypeInfo*> inner;
      for (const auto& c : root.components) inner.push_back(c.type);
      // If the node adds C to a template whose root has B and nests one with A, the list grows as
      // B, then A B, and ends as A B C.
      out.insert(out.begin(), inner.begin(), inner.end());
      base = root.base.get();
    }
    for (const auto& c : n.components) out.push_back(c.type);
  }
  bool HasType(int node, const TypeInfo& type) const {
    const auto& n = t_.nodes()[static_cast<size_t>(node)];
    const TypeInfo& own = n.rect ? RectTransform::StaticType() : Transform::StaticType();
    // The transform is not among the components, so it is compared separately. This also lets a
    // reference ask for a plain transform on a rect object.
    if (own.IsA(type)) return true;
    std::vector<const TypeInfo*> types;
    TypesOf(node, types);
    return std::any_of(types.begin(), types.end(), [&](const TypeInfo* t) { return t && t->IsA(type); });
  }
  std::string NodePath(int node) const { return t_.nodes()[static_cast<size_t>(node)].path; }
  static std::string OperationList(const TypeInfo* type) {
    std::string names;
    // Goes up through the base types, so inherited operations are listed after the type's own.
    for (const TypeInfo* t = type; t; t = t->base)
      for (const auto& op : t->operations) names += (names.empty() ? "" : ", ") + op.name;
    return names.empty() ? std::string() : " (it has " + names + ")";
  }
  const Template& t_;
};

}  // namespace

// Gives nothing and fills the error when the file is missing, unreadable or not valid JSON. On
// success the error is left untouched.
std::optional<Json> Template::ReadJson(const std::string& file, std::string& error) {
  const std::filesystem::path path = Assets::root() / file;
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be queried counts as not
  // found.
  if (!std::filesystem::exists(path, ec)) {
    error = "not found under the content root";
    return std::nullopt;
  }
  try {
    return ParseJson(Files::ReadAllText(path));
  } catch (const JsonError& e) {
    error = (e.field.empty() ? "" : e.field + ": ") + e.detail;
  } catch (const FileError& e) {
    error = e.what();
  }
  return std::nullopt;
}

// Null stands for a file without usable JSON. Mistakes in the content still give a template, with
// its problems listed inside.
std::shared_ptr<Template> Template::ParseFile(const std::string& file, bool scene, std::string& error) {
  auto json = ReadJson(file, error);
  if (!json) return nullptr;
  return Parse(*json, file, scene);
}

std::shared_ptr<Template> Template::Parse(const Json& json, std::string file, bool scene) {
  auto t = std::make_shared<Template>();
  t->file_ = std::move(file);
  t->scene_ = scene;
  auto& stack = ParsingStack();
  stack.push_back(t->file_);
  // The destructor takes the file off the stack on every way out, exceptions included. An entry
  // left behind would make a later nesting of this file look like a loop.
  struct Pop {
    ~Pop() { ParsingStack().pop_back(); }
  } pop;
  // Structure first, with the ids it declares; then every value, now that references can be checked.
  CheckContext ctx(*t, &t->problems_);
  TemplateParser parser(*t, ctx);
  parser.ParseRoots(json);
  return t;
}

const std::string& Template::rootName() const {
  // The function returns a reference, so the empty case needs a string that outlives the call.
  static const std::string none;
  return roots_.empty() ? none : nodes_[static_cast<size_t>(roots_[0])].name;
}

}  // namespace engine
