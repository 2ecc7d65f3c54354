// Building copies of parsed templates: objects and components first under inactive roots, then
// every field (references can point anywhere in the copy), then the roots are activated, so the
// creation and enable hooks see a finished copy.
#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/FrameCost.h"
#include "engine/base/Log.h"
#include "engine/content/ContentContext.h"
#include "engine/content/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

struct Copy {
  // Ties one template's nodes and components to the objects made for them, so an id can be looked
  // up by index. A nested template gets a Copy of its own, because ids and flat component indexes
  // only count within one file.
  const Template* t = nullptr;
  std::vector<GameObject*> objects;  // per node
  std::vector<Component*> components;  // flat, as Template::Target counts them
  std::vector<std::unique_ptr<Copy>> nested;  // per node; empty where the node nests nothing
};

// The flag is the state the root should end in, not the one it has: Build leaves the object off,
// overrides may still change the flag, and Make acts on it last.
struct Root {
  GameObject* object;
  bool active;
};

/// Resolves references of one file's values into one copy of it.
class BuildContext : public ContentContext {
 public:
  // Holds the copy by reference, so the copy must outlive the context and be fully built before
  // the first value is read.
  explicit BuildContext(const Copy& copy) : ContentContext(copy.t->file()), copy_(copy) {}

  Object* ResolveRef(const RefQuery& q) override {
    Object* found = Find(q.id);
    // A null here means the id belongs to a component that was dropped in parsing. That was
    // reported then, so the reference just stays empty.
    if (!found) return nullptr;
    Object* picked = q.pick ? q.pick(found) : found;
    if (!picked) Fail("what the id " + std::string(q.id) + " names in the copy does not have the field's type");
    return picked;
  }

  Object* ResolveActionTarget(const ActionQuery& q) override {
    Object* found = Find(q.id);
    // Without a component name the action goes to whatever the id names, be it an object or a
    // component.
    if (!found || q.component.empty()) return found;
    const TypeInfo* type = TypeRegistry::Find(q.component);
    auto* go = dynamic_cast<GameObject*>(found);
    // Find hands out only objects and components, so what is not a GameObject can be cast to
    // Component. The search then covers that component's whole object.
    if (!go) go = static_cast<Component*>(found)->gameObject();
    Component* c = type ? go->GetComponent(*type) : nullptr;
    if (!c) Fail("the target has no " + std::string(q.component) + " component");
    return c;
  }

 private:
  Object* Find(std::string_view id) {
    const auto& ids = copy_.t->ids();
    auto it = ids.find(std::string(id));
    // Fail throws, which is why the iterator can be used below without another check. Read catches
    // the error and adds the place.
    if (it == ids.end()) Fail("no object or component has the id \"" + std::string(id) + "\" in this file");
    const Template::Target& target = it->second;
    if (target.broken) return nullptr;
    // A component index of -1 marks an id given to the object itself, so zero and up selects a
    // component.
    if (target.component >= 0) return copy_.components[static_cast<size_t>(target.component)];
    return copy_.objects[static_cast<size_t>(target.node)];
  }
  const Copy& copy_;
};

// Creates the objects in node order and recurses for nested templates. Only the outermost call
// gets a roots list. No field is read here, since a reference could point at a node that does not
// exist yet.
void Build(const Template& t, Transform* parent, Copy& copy, std::vector<Root>* roots) {
  const auto& nodes = t.nodes();
  copy.t = &t;
  copy.objects.resize(nodes.size());
  copy.components.resize(static_cast<size_t>(t.componentCount()));
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Template::Node& node = nodes[i];
    // Roots of the whole copy start inactive; anything below them is asleep already.
    const bool top = node.parent < 0 && roots;
    // The parser stores a parent before its children, so the parent's object is already in the
    // list when a child asks for it.
    Transform* under = node.parent < 0 ? parent : copy.objects[static_cast<size_t>(node.parent)]->transform();
    // Each number is a child index one level further down, so 1, 0 means the first child of the
    // second child of the nested root.
    for (int child : node.under)
      if (Transform* t = under->GetChild(child)) under = t;
    GameObject* go;
    if (node.base) {
      if (copy.nested.empty()) copy.nested.resize(nodes.size());
      auto sub = std::make_unique<Copy>();
      // The nested root enters itself in the list when this node is a root of the whole copy.
      // Deeper down it gets null and is built like any other child.
      Build(*node.base, under, *sub, top ? roots : nullptr);
      go = sub->objects[0];
      copy.nested[i] = std::move(sub);
      if (node.nameSet) go->SetName(node.name);
      if (node.active) {
        // The nested call has just pushed its root, so the last entry is this node's. Changing the
        // flag rather than the object keeps it asleep until the end.
        if (top) roots->back().active = *node.active;
        else go->SetActive(*node.active);
      }
    } else {
      go = GameObject::Create(node.name, under, node.rect);
      const bool active = node.active.value_or(true);
      if (top) {
        // Nothing may wake before the whole copy is there.
        go->SetActive(false);
        roots->push_back({go, active});
      } else if (!active) {
        go->SetActive(false);
      }
    }
    if (node.tag) go->SetTag(*node.tag);
    copy.objects[i] = go;
    for (size_t k = 0; k < node.components.size(); ++k) {
      const auto& proto = node.components[k];
      Component* c = go->Attach(proto.type->create());
      if (!proto.enabled) c->SetEnabled(false);
      // Node components take consecutive slots: with firstComponent 3, the second one lands in
      // slot 4, the index its id was given in parsing.
      copy.components[static_cast<size_t>(node.firstComponent) + k] = c;
    }
  }
}

// Values were checked when the file was parsed; what can still fail here (a setter that throws,
// a reference whose C++ type does not fit) is reported with its place.
void Read(BuildContext& ctx, const Template::Node& node, const char* owner, void* self,
          const std::vector<Template::FieldValue>& values) {
  // Each value has its own try, so one that fails is reported and the rest are still applied.
  for (const auto& fv : values) {
    try {
      fv.field->read(self, fv.value, ctx);
    } catch (const std::exception& e) {
      ctx.path.clear();
      ctx.object = node.path;
      auto* re = dynamic_cast<const ReadError*>(&e);
      std::string field = std::string(owner) + "." + fv.field->name;
      // An index joins directly and a member name with a dot, giving "Type.items[0]" but
      // "Type.color.r".
      if (re && !re->field.empty()) field += (re->field[0] == '[' ? "" : ".") + re->field;
      ctx.Add(field, re && !re->detail.empty() ? re->detail : e.what());
    }
  }
}

void ApplyFields(const Copy& copy, std::vector<Root>* roots) {
  const auto& nodes = copy.t->nodes();
  // Ids are resolved in this file's copy only. The recursion below makes its own context for the
  // nested file, while overrides written here use the ids of this file.
  BuildContext ctx(copy);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Template::Node& node = nodes[i];
    GameObject* go = copy.objects[i];
    // A nested template's own values first; this file's values then override them.
    if (node.base) ApplyFields(*copy.nested[i], roots);
    if (!node.transform.empty()) Read(ctx, node, "transform", go->transform(), node.transform);
    // Set after the transform's fields, so the angles win over a rotation given among them.
    if (node.euler) go->transform()->SetLocalEulerAngles(*node.euler);
    for (size_t k = 0; k < node.components.size(); ++k)
      Read(ctx, node, node.components[k].type->name.c_str(), copy.components[static_cast<size_t>(node.firstComponent) + k],
           node.components[k].fields);
    for (const auto& ov : node.overrides) {
      GameObject* target = go;
      // The indexes were worked out from the nested root in parsing. If a child is not there any
      // more, the override is skipped.
      for (int child : ov.childPath) {
        Transform* t = target->transform()->GetChild(child);
        target = t ? t->gameObject() : nullptr;
        if (!target) break;
      }
      if (!target) continue;
      // Comes before the type check, because an override may switch an object on or off without
      // naming a component.
      if (ov.active) {
        auto root = roots ? std::find_if(roots->begin(), roots->end(), [&](const Root& r) { return r.object == target; })
                          : std::vector<Root>::iterator();
        if (roots && root != roots->end()) root->active = *ov.active;  // roots wake last
        else target->SetActive(*ov.active);
      }
      if (!ov.type) continue;
      Component* c = target->GetComponent(*ov.type);
      if (!c) continue;
      if (ov.enabled) c->SetEnabled(*ov.enabled);
      Read(ctx, node, ov.type->name.c_str(), c, ov.fields);
    }
  }
}

/// Builds, fills, places and wakes a copy; returns its roots.
std::vector<GameObject*> Make(const Template& t, Transform* parent, const glm::vec3* position) {
  CostScope cost(Cost::Instantiate);
  // Both early exits give an empty list, which the Instantiate calls turn into null.
  if (!Runtime::Current()) {
    Log::Error("cannot instantiate \"" + t.file() + "\": no runtime is running");
    return {};
  }
  if (t.nodes().empty()) {
    Log::Error("cannot instantiate \"" + t.file() + "\": it has no object (see the problems reported when it loaded)");
    return {};
  }
  std::vector<Root> roots;
  Copy copy;
  Build(t, parent, copy, &roots);
  ApplyFields(copy, &roots);
  std::vector<GameObject*> out;
  out.reserve(roots.size());
  for (const Root& r : roots) {
    if (position) {
      Transform* tr = r.object->transform();
      // Moving the roots before any of them wakes lets their hooks see the final place. The
      // position applies to every root.
      tr->SetPosition(*position);
      // Cancels the parent's rotation, so the copy stands unrotated in the world whatever rotation
      // its content gives.
      tr->localRotation = tr->parent() ? glm::inverse(tr->parent()->rotation()) : glm::quat(1.f, 0.f, 0.f, 0.f);
    }
    out.push_back(r.object);
  }
  // A separate loop, so all roots are filled and placed before the first hook runs. A hook of one
  // root may ask to destroy a later one, which is then not woken but is still in the returned
  // list.
  for (const Root& r : roots)
    if (r.active && !r.object->IsDestroyRequested()) r.object->SetActive(true);
  return out;
}

}  // namespace

// Every root is built and woken, though only the first is returned; InstantiateRoots gives them
// all.
GameObject* Template::Instantiate(Transform* parent) const {
  auto roots = Make(*this, parent, nullptr);
  return roots.empty() ? nullptr : roots[0];
}

GameObject* Template::Instantiate(const glm::vec3& position, Transform* parent) const {
  auto roots = Make(*this, parent, &position);
  return roots.empty() ? nullptr : roots[0];
}

std::vector<GameObject*> Template::InstantiateRoots(Transform* parent) const { return Make(*this, parent, nullptr); }

GameObject* Instantiate(const Template* original, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate: the template is none; set it in the content");
    return nullptr;
  }
  return original->Instantiate(parent);
}

// An empty pointer arrives as null in the overload above and gets the same error there.
GameObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent) { return Instantiate(original.get(), parent); }

GameObject* Instantiate(const Template* original, const glm::vec3& position, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate: the template is none; set it in the content");
    return nullptr;
  }
  return original->Instantiate(position, parent);
}

GameObject* Instantiate(const std::shared_ptr<Template>& original, const glm::vec3& position, Transform* parent) {
  return Instantiate(original.get(), position, parent);
}

}  // namespace engine
