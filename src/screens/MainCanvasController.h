#pragma once
#include <string>

#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"
#include "ui/TweeningCanvasController.h"

namespace Kelvora::UI {

/// The main menu: the level label, and the moves between the menu canvases (main, settings,
/// categories, levels, shop) through the canvas controller on its object. The list buttons reach
/// it with the messages "SelectCategory" and "SelectLevel" sent up from below.
class MainCanvasController : public engine::Component {
  KV_COMPONENT(MainCanvasController)
 public:
  std::string mainCanvasName = "Main";
  std::string settingCanvasName = "Setting";
  std::string categoryCanvasName = "Category";
  std::string listCanvasName = "List";
  std::string shopCanvasName = "Shop";
  /// Shows the current level; may be none.
  engine::Ref<engine::ui::Text> levelLabel;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

  void StartGame();
  /// Categories, else levels, else straight into the game, as the switches say.
  void OpenCategory();
  void CloseCategory();
  void SelectCategory(int index);
  void CloseList();
  void SelectLevel(int index);
  void OpenShop();
  /// Both leave the settings canvas first and act once it has closed.
  void RateUs();
  void ShowTutorial();

  TweeningCanvasController* tweeningCanvasController() const { return tweeningCanvasController_.get(); }

 private:
  void SwitchTo(const std::string& key);
  void ShowLevel();
  engine::Ref<TweeningCanvasController> tweeningCanvasController_;
};

}  // namespace Kelvora::UI
