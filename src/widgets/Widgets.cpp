// The small widgets that hold no state beyond their fields.
#include <algorithm>
#include <string>

#include "engine/ui/Text.h"
#include "services/ServicesManager.h"
#include "widgets/BlackSwitcher.h"
#include "widgets/FillBar.h"
#include "widgets/GameAwardPanel.h"
#include "widgets/UITools.h"

namespace Kelvora::UI {

KV_DESCRIBE(FillBar, "Kelvora.UI.FillBar", engine::Component) {
  type.Field("fill", &FillBar::fill);
  type.Op("SetValue", &FillBar::SetValue);
}

void FillBar::SetValue(float value) {
  // A value of 1.3 fills the bar as 1 does, and -0.2 empties it as 0 does.
  if (auto* image = fill.get()) image->fillAmount = std::clamp(value, 0.f, 1.f);
}

KV_DESCRIBE(GameAwardPanel, "Kelvora.UI.GameAwardPanel", engine::Component) {}

// Only stores the values; OnStart puts them on screen, so a call after that leaves the shown icon
// and text as they were.
void GameAwardPanel::Setup(int value, std::shared_ptr<engine::Sprite> icon) {
  count = value;
  sprite = std::move(icon);
}

void GameAwardPanel::OnStart() {
  if (auto* image = GetComponentInChildren<engine::ui::Image>()) image->sprite = sprite;
  if (auto* label = GetComponentInChildren<engine::ui::Text>()) label->text = "+" + std::to_string(count);
}

}  // namespace Kelvora::UI

namespace Kelvora::Utils {

KV_DESCRIBE(BlackSwitcher, "Kelvora.Utils.BlackSwitcher", engine::Component) {
  type.Field("white", &BlackSwitcher::white);
  type.Field("black", &BlackSwitcher::black);
}

void BlackSwitcher::OnEnable() {
  auto* services = Bridge::ServicesManager::instance();
  // Without a services manager the answer counts as not black, so white is shown.
  const bool isBlack = services && services->IsBlack();
  if (auto* go = white.get()) go->SetActive(!isBlack);
  if (auto* go = black.get()) go->SetActive(isBlack);
}

void UITools::RemoveChildrenByType(engine::Transform* root, const engine::TypeInfo& type) {
  if (!root) return;
  std::vector<engine::GameObject*> found;
  // A lambda cannot name itself, so it receives itself as a parameter in order to recurse.
  const auto visit = [&](auto& self, engine::Transform* t) -> void {
    engine::GameObject* go = t->gameObject();
    // Nothing below an inactive object is active in the hierarchy, so the whole branch can be
    // skipped.
    if (!go->activeInHierarchy()) return;
    for (const auto& c : go->components())
      if (c->GetType().IsA(type) && c->enabled()) {
        found.push_back(go);
        // One match is enough; going on would list an object with two matching components twice.
        break;
      }
    for (engine::Transform* child : t->children()) self(self, child);
  };
  visit(visit, root);
  // Destruction waits until the walk is over, so the component and child lists are not disturbed
  // while they are being iterated.
  for (engine::GameObject* go : found) engine::Destroy(go);
}

}  // namespace Kelvora::Utils
