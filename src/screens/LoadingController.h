#pragma once
#include "engine/reflect/Describe.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Kelvora::Loading {

/// A timed loading screen: the cover pops in, the panel and the progress bar slide into place,
/// and once maxDuration has passed the first scene of the build is loaded. The progress is the
/// elapsed time alone; nothing else is waited for.
class LoadingController : public engine::Component {
  KV_COMPONENT(LoadingController)
 public:
  /// Moved to its final height once the cover has popped in.
  engine::Ref<engine::RectTransform> topObject;
  /// Shows the promoted app's cover when the cross-promotion manager is there.
  engine::Ref<engine::ui::Image> coverImage;
  engine::Ref<engine::ui::Slider> progressSlider;
  engine::Ref<engine::ui::Text> progressText;
  float maxDuration = 5;

  void OnStart() override;
  void OnUpdate() override;

  float timer() const { return timer_; }
  bool isDone() const { return isDone_; }

 private:
  void SlideIn();

  float timer_ = 0;
  bool isDone_ = false;
};

}  // namespace Kelvora::Loading
