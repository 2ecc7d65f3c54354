/*
 * Keeps each object's effective active state in step with its own flag and its ancestors', and
 * runs component hooks when that state changes. SetActive and a parent's deactivation both go
 * through RefreshActive, which either marks a whole subtree and then runs its hooks, or takes it
 * down object by object. Attach runs the same hooks for a component added to an active object.
 * Hooks may change the scene, so flags are set before a hook and tested again after it. Searches
 * scan the runtime's object list.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {
// Hooks run inside a guard: an uncaught error ends that hook and is logged, not the frame.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c->GetType().name + " on \"" +
               (c->gameObject() ? c->gameObject()->name() : std::string()) + "\": " + e.what());
  }
}
}  // namespace

GameObject* GameObject::Create(std::string name, Transform* parent, bool rect) {
  return Runtime::Current()->NewObject(std::move(name), parent, rect);
}

GameObject::~GameObject() = default;

// Null when the object was made with a plain Transform.
RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform()->parent();
  // A root counts as having an active parent. Under an inactive parent only the object's own flag
  // changes: the combined state stays false and RefreshActive returns early.
  RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
}

void GameObject::RunCreate(Component* c) {
  // Set before the hook, so that a hook that switches this object off and on again does not run
  // OnCreate twice.
  c->created_ = true;
  Guarded(c, "OnCreate", [c] { c->OnCreate(); });
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  if (!now) {
    Deactivate();
    return;
  }
  // The whole subtree counts as active before the first hook runs, so that a hook can find what
  // is below it; then the hooks run parent first, children in order.
  std::vector<GameObject*> woken;
  MarkActive(woken);
  // An object that an earlier hook deactivated is still in this list, but its loop ends at once on
  // the activeInHierarchy_ test.
  for (GameObject* go : woken) go->RunActivationHooks();
}

void GameObject::MarkActive(std::vector<GameObject*>& woken) {
  activeInHierarchy_ = true;
  woken.push_back(this);
  for (Transform* child : transform()->children())
    if (GameObject* go = child->gameObject(); go->activeSelf_ && !go->activeInHierarchy_) go->MarkActive(woken);
}

void GameObject::RunActivationHooks() {
  Runtime* rt = Runtime::Current();
  // Index loop: hooks may add components to this very object. A hook that deactivates the object
  // (or an ancestor) stops the rest; whoever activates it again runs them.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->isTransform_) continue;
    if (!c->created_) RunCreate(c);
    // Tested after OnCreate, which may have disabled the component, deactivated the object, or
    // caused a nested activation that already enabled it.
    if (c->enabled_ && !c->live_ && activeInHierarchy_) {
      c->live_ = true;
      Guarded(c, "OnEnable", [c] { c->OnEnable(); });
      rt->Enabled(c);
    }
  }
}

void GameObject::Deactivate() {
  activeInHierarchy_ = false;
  Runtime* rt = Runtime::Current();
  for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->isTransform_) continue;
    if (c->live_) {
      c->live_ = false;
      Guarded(c, "OnDisable", [c] { c->OnDisable(); });
      c->EndSubscriptions();
    }
    // Outside the live_ test because a disabled component can have routines too: starting one
    // requires only an active object.
    rt->StopCoroutinesOf(c);
  }
  if (activeInHierarchy_) return;  // a hook activated it again; that call did the rest
  // A copy, since hooks may change the child list during the walk; the parent test then skips a
  // child that was moved elsewhere.
  std::vector<Transform*> kids = transform()->children();
  for (Transform* child : kids)
    if (child->parent() == transform()) child->gameObject()->RefreshActive(false);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  // push_back only asserts that there is room, so the limit is enforced here. A refused component
  // is deleted with the parameter, and the caller gets null.
  if (components_.full()) {
    Log::Error("\"" + name() + "\" already has " + std::to_string(ComponentList::kMaxSize) +
               " components, the most an object holds: " + component->GetType().name + " is not added");
    return nullptr;
  }
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  Runtime* rt = Runtime::Current();
  // Comes before the hooks: Register marks a component with neither a start nor a frame hook as
  // started, which keeps Enabled from queueing it.
  rt->Register(c);
  if (activeInHierarchy_) {
    RunCreate(c);
    if (c->enabled_ && !c->live_ && activeInHierarchy_ && c->owner_ == this) {
      c->live_ = true;
      Guarded(c, "OnEnable", [c] { c->OnEnable(); });
      rt->Enabled(c);
    }
  }
  return c;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Error("\"" + type.name + "\" cannot be added as a component: it has no factory");
    return nullptr;
  }
  return Attach(type.create());
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->GetType().IsA(type)) return c.get();
  return nullptr;
}

void GameObject::SendMessage(std::string_view name, const OpArg& arg) const {
  // Only the object's state counts: a disabled component on an active object still receives the
  // message.
  if (!activeInHierarchy_) return;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    const Operation* op = c->GetType().FindOperation(name);
    if (!op) continue;
    // Stays true if the operation throws, so that failure is logged once, by Guarded, and not also
    // as a bad argument.
    bool ok = true;
    Guarded(c, "message", [&] { ok = op->invoke(c, arg); });
    if (!ok)
      Log::Error("message \"" + std::string(name) + "\" to " + c->GetType().name + " on \"" + this->name() +
                 "\": the argument does not fit the operation");
  }
}

void GameObject::SendMessageUpwards(std::string_view name, const OpArg& arg) const {
  // An inactive object ignores the message, but the walk goes on, so active ancestors above it
  // still receive it.
  for (const Transform* t = transform(); t; t = t->parent()) t->gameObject()->SendMessage(name, arg);
}

GameObject* GameObject::Find(std::string_view name) {
  auto* rt = Runtime::Current();
  if (!rt) return nullptr;
  if (name.find('/') != std::string_view::npos) {
    // For "/a/b/c" the root name is "a" and "b/c" is looked up below it. If that root yields no
    // active match, the next root named "a" is tried.
    std::string_view path = name.front() == '/' ? name.substr(1) : name;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* go : rt->objects())
      if (go && !go->transform()->parent() && go->name() == rootName && go->activeInHierarchy())
        if (Transform* t = go->transform()->Find(path.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
          return t->gameObject();
    return nullptr;
  }
  // Destroyed objects leave null slots until the runtime compacts the list, hence the null test.
  for (GameObject* go : rt->objects())
    if (go && go->activeInHierarchy() && go->name() == name) return go;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  auto* rt = Runtime::Current();
  if (!rt) return nullptr;
  for (GameObject* go : rt->objects())
    if (go && go->activeInHierarchy() && go->tag_ == tag) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  if (auto* rt = Runtime::Current())
    for (GameObject* go : rt->objects())
      if (go && go->activeInHierarchy() && go->tag_ == tag) out.push_back(go);
  return out;
}

std::vector<GameObject*> GameObject::AllObjects() {
  std::vector<GameObject*> out;
  if (auto* rt = Runtime::Current())
    for (GameObject* go : rt->objects())
      if (go) out.push_back(go);
  return out;
}

void Destroy(Object* object) {
  if (object)
    if (auto* rt = Runtime::Current()) rt->RequestDestroy(object);
}

void KeepAcrossSceneLoads(GameObject* object) {
  if (!object) return;
  // Called on a child, this keeps the whole tree it belongs to, since a scene load checks the ids
  // of roots alone.
  GameObject* root = object->transform()->root()->gameObject();
  // Only the root's scene decides what a load removes.
  root->sceneId_ = GameObject::kKeptScene;
}

}  // namespace engine
