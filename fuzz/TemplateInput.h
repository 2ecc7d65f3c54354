#pragma once
// Template and scene files: parsed, then instantiated with every root inactive, so each field
// value is read into its component while no component's lifecycle runs (that is game code,
// not reading). Nested templates are looked up in the shipped content.
#include "FuzzSupport.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/json/Json.h"
#include "engine/scene/Runtime.h"

namespace kelvora::fuzz {

inline void SetUpTemplates() {
  Quiet();
  engine::Assets::SetRoot(Content());
}

inline void DeactivateRoots(engine::Json& j, bool scene) {
  if (!scene) {
    if (j.is_object()) j["active"] = false;
    return;
  }
  engine::Json* roots = &j;
  if (j.is_object() && j.contains("objects")) roots = &j["objects"];
  if (!roots->is_array()) return;
  for (auto& root : *roots)
    if (root.is_object()) root["active"] = false;
}

inline void ReadTemplate(const uint8_t* data, size_t size, bool scene) {
  engine::Json j;
  try {
    j = engine::ParseJson(Text(data, size), "fuzz input");
  } catch (const std::exception&) {
    return;
  }
  DeactivateRoots(j, scene);
  auto parsed = engine::Template::Parse(j, scene ? "scenes/Fuzz.json" : "templates/Fuzz.json", scene);
  if (!parsed) return;
  engine::Runtime runtime;
  parsed->InstantiateRoots();
}

}  // namespace kelvora::fuzz
