/*
 * Shows one level of the list as open or locked and sends its index upwards on a press. Setup only
 * stores values and OnStart turns them into the display, so a Setup made after the start would
 * change the index sent but not the look.
 */
#include "screens/LevelButtonController.h"

#include <string>

#include "audio/ButtonSound.h"
#include "core/KelvoManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace Kelvora::UI {

KV_DESCRIBE(LevelButtonController, "Kelvora.UI.LevelButtonController", engine::Component) {
  type.Field("currentLevelBg", &LevelButtonController::currentLevelBg);
  type.Field("lockObject", &LevelButtonController::lockObject);
  type.Field("levelNameText", &LevelButtonController::levelNameText);
}

void LevelButtonController::Setup(int index, int value, bool active) {
  index_ = index;
  value_ = value;
  active_ = active;
}

void LevelButtonController::OnStart() {
  auto* button = GetComponent<engine::ui::Button>();
  if (button)
    button->onClick.Add([self = engine::Ref<LevelButtonController>(this)] {
      if (self) self->OnButtonClick();
    });
  if (active_) {
    auto* manager = Manager::KelvoManager::instance();
    if (currentLevelBg) currentLevelBg->SetActive(manager && index_ == manager->level());
    if (lockObject) lockObject->SetActive(false);
    // Indices count from 0 and labels from 1: index 4 reads "5".
    if (levelNameText) levelNameText->text = std::to_string(index_ + 1);
  } else {
    if (levelNameText) levelNameText->gameObject()->SetActive(false);
    if (lockObject) lockObject->SetActive(true);
  }
  // OnButtonClick does not check active_ again; a locked level is held back by this flag alone.
  if (button) button->interactable = active_;
}

void LevelButtonController::OnButtonClick() {
  Audio::Click();
  gameObject()->SendMessageUpwards("SelectLevel", index_);
}

}  // namespace Kelvora::UI
