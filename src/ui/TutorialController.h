#pragma once
#include <vector>

#include "ui/ConfirmCanvasController.h"

namespace Kelvora::UI {

/// A dialog of pages shown one at a time. Finishing it confirms and at once tells the parents
/// that the tutorial is gone, so the central manager may show another before the close ends.
class TutorialController : public ConfirmCanvasController {
  KV_COMPONENT(TutorialController)
 public:
  /// One object per page.
  std::vector<engine::Ref<engine::GameObject>> steps;
  /// The page on display; 0 after first activation.
  int currentIndex = 0;

  void OnStart() override;
  /// For the page buttons; nothing at the first or the last page.
  void PrevStep();
  void NextStep();
  /// For the finishing button (spelt as the framework's games know it).
  void ComplateTutorial();

 private:
  void ShowStep(int index);
};

}  // namespace Kelvora::UI
