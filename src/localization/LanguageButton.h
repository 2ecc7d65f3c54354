#pragma once
#include "engine/reflect/Describe.h"
#include "engine/ui/Text.h"

namespace Kelvora::Localization {

/// The settings' language button: its label names the language in use, in that language
/// ("English", "中文"), and a press switches between the two.
class LanguageButton : public engine::Component {
  KV_COMPONENT(LanguageButton)
 public:
  engine::Ref<engine::ui::Text> label;

  void OnEnable() override;
  void OnStart() override { Show(); }
  /// Chinese after any other language, English after Chinese.
  void Toggle();

 private:
  void Show();
};

}  // namespace Kelvora::Localization
