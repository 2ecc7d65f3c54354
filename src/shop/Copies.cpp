/*
 * Makes template copies at their parent's origin and clears the children of a root.
 */
#include "shop/Copies.h"

#include <vector>

namespace Kelvora::Shop {

engine::GameObject* CopyAtOrigin(const std::shared_ptr<engine::Template>& prefab, engine::Transform* parent) {
  if (!prefab || !parent) return nullptr;
  engine::GameObject* go = engine::Instantiate(prefab, parent);
  if (!go) return nullptr;
  go->transform()->localPosition = glm::vec3(0.f);
  // glm::quat takes w first, so this is the identity rotation.
  go->transform()->localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
  if (auto* rect = go->rectTransform()) rect->anchoredPosition = glm::vec2(0.f);
  return go;
}

void ClearChildren(engine::Transform* root) {
  if (!root) return;
  // A copy of the list, so that changes to the root's children during the loop cannot upset the
  // iteration.
  const std::vector<engine::Transform*> children = root->children();
  for (engine::Transform* child : children) {
    child->gameObject()->SetActive(false);
    engine::Destroy(child->gameObject());
  }
}

}  // namespace Kelvora::Shop
