#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/SharedName.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/Transform.h"

namespace engine {

class Runtime;
class GameObject;
void KeepAcrossSceneLoads(GameObject* object);

/// A named, tagged node of a scene: a transform, an ordered list of components, an active flag.
class GameObject final : public Object {
 public:
  /// Creates an active object in the current scene, under `parent` when given. `rect` gives it a
  /// RectTransform (UI) instead of a plain Transform.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr, bool rect = false);
  ~GameObject() override;

  const std::string& name() const { return name_.str(); }
  void SetName(std::string_view name) { name_ = SharedName(name); }

  /// Always the first component: it is added with the object and goes only with it.
  Transform* transform() const { return static_cast<Transform*>(components_[0].get()); }
  RectTransform* rectTransform() const;

  const std::string& tag() const { return tag_.str(); }
  void SetTag(std::string_view tag) { tag_ = SharedName(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs OnCreate (first time) and OnEnable on the subtree's components; deactivating
  /// runs OnDisable and stops their coroutines.
  void SetActive(bool active);

  template <class T>
  T* AddComponent() {
    auto* c = new T();
    return static_cast<T*>(Attach(std::unique_ptr<Component>(c)));
  }
  /// Adds a component created from its description (content loading).
  Component* AddComponent(const TypeInfo& type);
  /// Attaches an already built component; runs its hooks if the object is active.
  Component* Attach(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// This object first, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform()->children())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform(); t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  Component* GetComponent(const TypeInfo& type) const;

  /// Components in order (the transform first). Entries may be marked for destruction.
  const ComponentList& components() const { return components_; }

  /// Calls operation `name` on every component of this object that has it.
  void SendMessage(std::string_view name, const OpArg& arg = {}) const;
  /// The same on this object and each ancestor in turn.
  void SendMessageUpwards(std::string_view name, const OpArg& arg = {}) const;

  // Lookups over the live scene objects, as the engine offers them.
  /// First active object with this name, or with a path "a/b" from a root.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* go : AllObjects())
      if (includeInactive || go->activeInHierarchy())
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    return out;
  }
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* go : AllObjects())
      if (includeInactive || go->activeInHierarchy())
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
  }
  /// Every live object in creation order (a copy: safe to change the scene while walking it).
  static std::vector<GameObject*> AllObjects();

  /// The scene it belongs to: the loaded scene's number, or kKeptScene once kept across loads.
  int sceneId() const { return sceneId_; }
  static constexpr int kKeptScene = -1;

 private:
  friend class Runtime;
  friend class Transform;
  friend void KeepAcrossSceneLoads(GameObject*);
  GameObject() = default;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : transform()->children()) child->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  void RefreshActive(bool parentActive);
  /// Marks this object and its active-self descendants active, in hook order.
  void MarkActive(std::vector<GameObject*>& woken);
  void RunActivationHooks();
  void Deactivate();
  void RunCreate(Component* c);

  // The flags and the scene first: they fill the padding at the end of Object.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int sceneId_ = 0;
  // The slot goes in the padding after the list's counts.
  [[no_unique_address]] ComponentList components_;
  uint32_t slot_ = 0;  // index in the runtime's object list, which stays below 4 billion entries
  SharedName name_;
  SharedName tag_{"Untagged"};
};

// A crowd holds one per bot: 88 is a step of the allocator's sizes, and the next one up is 104.
static_assert(sizeof(void*) != 8 || sizeof(GameObject) <= 88, "GameObject grew past 88 bytes");

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_ ? owner_->GetComponentInParent<T>() : nullptr;
}

/// Asks for destruction of an object (with its children) or a component at the end of the frame.
/// Null, or something already gone, is a no-op.
void Destroy(Object* object);
/// Keeps a root object (and its children) alive across scene loads.
void KeepAcrossSceneLoads(GameObject* object);

}  // namespace engine
