#pragma once
// A template or scene file, parsed once; instantiating builds a fresh copy from the parsed form.
//
// A template file is one root object; a scene file is a list of root objects (or {"objects": [...]}).
// An object:
//
//   {
//     "name": "Play", "tag": "Untagged", "active": true, "id": "play",
//     "transform": {"localPosition": [0, 1, 0], "localScale": [1, 1, 1], "localEulerAngles": [0, 0, 90]},
//     "components": [
//       {"type": "Kelvora.UI.Button", "id": "playButton", "enabled": true,
//        "fields": {"target": {"ref": "panel"}, "icon": "ui/play", "onClick": [...]}}
//     ],
//     "children": [ ... ]
//   }
//
// A UI object has a rect transform: "transform": {"type": "rect", "anchoredPosition": [0, 0],
// "sizeDelta": [200, 80], "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5]}
// (the rect fields alone say so too). Everything but "name" is optional.
//
// Another template nested in place: the entry's name, tag, active, id and transform replace the
// nested root's; "components" and "children" are added to it; "overrides" set fields below it:
//
//   {"template": "templates/ui/Button.json", "name": "Play", "id": "play",
//    "overrides": [{"path": "Label", "type": "Kelvora.UI.Text", "fields": {"text": "PLAY"}},
//                  {"type": "Kelvora.UI.Button", "fields": {"onClick": [...]}},
//                  {"path": "Badge", "active": false}]}
//
// {"ref": "id"} names an object or a component of the same file; ids are per file, so a nested
// template's own ids stay inside it. A copy's references point into that copy.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/content/Problem.h"
#include "engine/reflect/Type.h"

namespace engine {

class GameObject;
class Transform;

class Template {
 public:
  /// Parses a template (one root object) or a scene (root objects). Problems go to the problem
  /// sink and to problems(); what is wrong is left out and the rest still instantiates. None only
  /// when the JSON holds no object at all. `file` names it in messages.
  static std::shared_ptr<Template> Parse(const Json& json, std::string file, bool scene = false);
  /// Reads and parses a file relative to the content root (Assets caches the result). None, with
  /// `error` set, when the file is missing or not JSON.
  static std::shared_ptr<Template> ParseFile(const std::string& file, bool scene, std::string& error);
  /// The JSON of a content file, or none with `error` saying where the syntax breaks.
  static std::optional<Json> ReadJson(const std::string& file, std::string& error);

  const std::string& file() const { return file_; }
  bool isScene() const { return scene_; }
  /// Name of the (first) root object.
  const std::string& rootName() const;
  int objectCount() const { return static_cast<int>(nodes_.size()); }
  const std::vector<Problem>& problems() const { return problems_; }

  /// Copies the template under `parent` (none: a root of the current scene) with the root's own
  /// local transform. OnCreate and OnEnable run once the whole copy is built and its fields set,
  /// and only if the root is active. A scene instantiates all its roots; the first is returned.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  /// Copies it at a world position with no rotation, under `parent` when given.
  GameObject* Instantiate(const glm::vec3& position, Transform* parent = nullptr) const;
  /// Every root of a scene file (or the one root of a template), as roots of the current scene or
  /// under `parent`.
  std::vector<GameObject*> InstantiateRoots(Transform* parent = nullptr) const;

  // Parsed form; public for the loader and the instantiation code in this module.
  struct FieldValue {
    const Field* field;
    Json value;
  };
  struct ComponentProto {
    const TypeInfo* type = nullptr;
    std::string id;
    bool enabled = true;
    std::vector<FieldValue> fields;
  };
  struct Override {
    std::vector<int> childPath;  // child indices from the nested root
    std::string path;            // as written, for messages
    const TypeInfo* type = nullptr;
    std::optional<bool> active, enabled;
    std::vector<FieldValue> fields;
  };
  struct Node {
    std::string name;
    std::string path;  // object path in the file, for messages
    std::optional<std::string> tag;
    std::optional<bool> active;
    bool nameSet = false;
    bool rect = false;
    int parent = -1;
    std::shared_ptr<const Template> base;  // a nested template
    std::vector<FieldValue> transform;
    std::optional<glm::vec3> euler;
    std::vector<ComponentProto> components;
    int firstComponent = 0;  // index of components[0] in the copy's flat component list
    std::vector<Override> overrides;
    // A child of an object that nests a template may go below one of that template's objects
    // ("under": "Content/Panel"): child indices from the nested root.
    std::vector<int> under;
  };
  /// What an id names: an object (component < 0) or one of its components (flat index).
  struct Target {
    int node = -1;
    int component = -1;
    const TypeInfo* type = nullptr;  // of the component
    bool broken = false;             // its entry was left out for a problem already reported
  };

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::unordered_map<std::string, Target>& ids() const { return ids_; }
  int componentCount() const { return componentCount_; }

 private:
  friend class TemplateParser;
  std::string file_;
  bool scene_ = false;
  std::vector<Node> nodes_;  // depth-first; a parent comes before its children
  std::vector<int> roots_;
  std::unordered_map<std::string, Target> ids_;
  int componentCount_ = 0;
  std::vector<Problem> problems_;
};

/// Copies `original` under `parent` (none: a root of the current scene). None, logged, for none.
GameObject* Instantiate(const Template* original, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& original, Transform* parent = nullptr);
/// Copies `original` at a world position with no rotation, under `parent` when given.
GameObject* Instantiate(const Template* original, const glm::vec3& position, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Template>& original, const glm::vec3& position, Transform* parent = nullptr);

}  // namespace engine
