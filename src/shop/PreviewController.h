/*
 * Declares a panel whose contents follow the selection event of the list cells. The roots,
 * templates, labels and clips are set through described fields, while the current item arrives
 * with each selection. The private helpers redraw everything from that item, so no other display
 * state has to be kept in step.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/Template.h"
#include "engine/reflect/Describe.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Kelvora::Shop {

class Item;

/// The shop's preview panel: the picked item's attributes, its price and one action button
/// (activate, unlock or upgrade, as the item allows).
class PreviewController : public engine::Component {
  KV_COMPONENT(PreviewController)
 public:
  engine::Ref<engine::Transform> iconRoot;
  engine::Ref<engine::Transform> labelRoot;
  // Holds either one level text or a row of fill bars, depending on the item's kind.
  engine::Ref<engine::Transform> valueRoot;
  std::shared_ptr<engine::Template> iconPrefab;
  std::shared_ptr<engine::Template> nameLabelPrefab;
  std::shared_ptr<engine::Template> levelLabelPrefab;
  std::shared_ptr<engine::Template> valueFillBarPrefab;
  // Shown and hidden through its alpha.
  engine::Ref<engine::ui::CanvasGroup> costGroup;
  engine::Ref<engine::ui::Text> costLabel;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Text> buttonLabel;
  std::shared_ptr<engine::AudioClip> clipUpgrade;
  std::shared_ptr<engine::AudioClip> clipUnlock;
  std::shared_ptr<engine::AudioClip> clipActivate;
  // Not owned; null until the first selection, so the button actions check it.
  Item* item = nullptr;

  void OnEnable() override;

  void OnItemSelected(Item* item);
  /// Button actions.
  void Activate();
  void Upgrade();
  void Unlock();

 private:
  void Rebuild();
  void ShowPrice(int cost, bool affordable);
  // Adds the action and enables the button; earlier handlers must have been cleared first.
  void Attach(void (PreviewController::*action)());
  static void Play(const std::shared_ptr<engine::AudioClip>& clip);
};

}  // namespace Kelvora::Shop
