#pragma once
#include "engine/reflect/Describe.h"
#include "ui/TweeningCanvas.h"

namespace Kelvora::UI {

/// Base of the controller of a screen made from templates/ui/Screen.json: it opens the screen's
/// tweening canvas when the screen first becomes active and, on Close, closes it, sends
/// "ScreenDismissed" up its parents with itself (its class tells the screen's kind) and destroys
/// the screen. The base screen's close button ("Content/Animating/Close") is wired to Close. A
/// screen's own controller derives from it, fills the screen and answers its other buttons.
class ScreenController : public engine::Component {
  KV_COMPONENT(ScreenController)
 public:
  /// Found on the object or below it when the screen first becomes active, if not set.
  engine::Ref<TweeningCanvas> tweeningCanvas;
  /// Open the canvas on first activation (screens made on demand); a screen that is part of its
  /// scene shows through its canvas's defaultCanvas instead.
  bool openOnStart = true;

  void OnCreate() override;
  void OnStart() override;
  /// For the close button: plays the close, then dismisses the screen. Does nothing while closing.
  virtual void Close();
  bool closing() const { return closing_; }
  /// The screen's own widgets come after the base's close button: moves it after them, so that
  /// on a panel's corner it is drawn over the panel and takes the press.
  static void RaiseCloseButton(engine::Transform* screen);

 protected:
  /// Sends "ScreenDismissed" up the parent chain with this controller, then destroys the screen.
  void Dismiss();
  /// For a controller's own close: marks the screen as closing; false when it already was.
  bool BeginClosing() {
    if (closing_) return false;
    closing_ = true;
    return true;
  }

 private:
  bool closing_ = false;
};

}  // namespace Kelvora::UI
