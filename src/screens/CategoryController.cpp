#include "screens/CategoryController.h"

#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "persistence/GameSave.h"
#include "screens/CategoryButtonController.h"
#include "screens/LevelButtonController.h"
#include "screens/ListController.h"

namespace Kelvora::UI {

using Manager::KelvoManager;

KV_DESCRIBE(CategoryController, "Kelvora.UI.CategoryController", engine::Component) {
  type.Field("categoryRoot", &CategoryController::categoryRoot);
  type.Field("categoryButtonPrefab", &CategoryController::categoryButtonPrefab);
  type.Op("SetCategory", &CategoryController::SetCategory);
}

KV_DESCRIBE(ListController, "Kelvora.UI.ListController", engine::Component) {
  type.Field("listRoot", &ListController::listRoot);
  type.Field("levelButtonPrefab", &ListController::levelButtonPrefab);
  type.Op("SetList", &ListController::SetList);
}

namespace {

/// Removes the buttons of an earlier fill (gone at the end of the frame).
template <class Button>
void Clear(engine::Transform* root) {
  for (Button* b : root->gameObject()->GetComponentsInChildren<Button>()) engine::Destroy(b->gameObject());
}

/// A copy of `button` under `root`, or null (the template lacks the controller). Copies are
/// numbered from 1 as the list shows them, so that a script or a tester can name each one.
template <class Button>
Button* MakeButton(const std::shared_ptr<engine::Template>& button, engine::Transform* root, size_t index) {
  engine::GameObject* copy = engine::Instantiate(button, glm::vec3(0.f), root);
  if (!copy) return nullptr;
  copy->SetName(copy->name() + std::to_string(index + 1));
  return copy->GetComponent<Button>();
}

}  // namespace

void CategoryController::SetCategory() {
  auto* manager = KelvoManager::instance();
  if (!manager || !categoryRoot) return;
  Clear<CategoryButtonController>(categoryRoot.get());
  const auto* categories = manager->gameCategory();
  if (!categories || !categoryButtonPrefab) return;
  for (size_t i = 0; i < categories->size(); ++i)
    if (auto* b = MakeButton<CategoryButtonController>(categoryButtonPrefab, categoryRoot.get(), i))
      b->Setup((*categories)[i].categoryName, static_cast<int>(i));
}

void ListController::SetList() {
  auto* manager = KelvoManager::instance();
  if (!manager || !listRoot) return;
  Clear<LevelButtonController>(listRoot.get());
  const auto* categories = manager->gameCategory();
  const int c = manager->category();
  if (!categories || c < 0 || c >= static_cast<int>(categories->size()) || !levelButtonPrefab) return;
  bool earlierOpen = false;  // an earlier level of the list is not completed
  const int levels = static_cast<int>((*categories)[static_cast<size_t>(c)].levelObjects.size());
  for (int i = 0; i < levels; ++i) {
    GameSave::UserPref* saved = manager->GetLevelSave(i);
    if (!saved) continue;
    const int value = static_cast<int>(saved->value);
    if (auto* b = MakeButton<LevelButtonController>(levelButtonPrefab, listRoot.get(), static_cast<size_t>(i)))
      b->Setup(i, value, saved->value >= 0 || !earlierOpen);
    if (saved->value < 0) earlierOpen = true;
  }
}

}  // namespace Kelvora::UI
