#pragma once
#include <functional>

#include "ui/ScreenController.h"

namespace Kelvora::UI {

/// Base of the yes/no dialogs that the central manager makes on demand. It opens its tweening
/// canvas when it first becomes active; an answer closes the canvas, and only once the close has
/// ended is the result handed to the creator and the dialog destroyed. The base screen's close
/// button cancels.
class ConfirmCanvasController : public ScreenController {
  KV_COMPONENT(ConfirmCanvasController)
 public:
  /// The result: true confirmed, false cancelled. Empty until Setup.
  std::function<void(bool)> callback;

  /// The creator's result callback, right after creating the dialog.
  virtual void Setup(std::function<void(bool)> resultCallback);
  /// For the confirm button: the button sound at pitch 1, then DoConfirm.
  virtual void Confirm();
  /// Closes the canvas, then answers true and destroys the dialog.
  virtual void DoConfirm();
  /// For the cancel button: the button sound at a low random pitch, then DoCancel.
  virtual void Cancel();
  /// Closes the canvas, then answers false and destroys the dialog.
  virtual void DoCancel();
  /// Destroys the dialog's object.
  void CloseEnd();

  /// The base screen's close button: cancels.
  void Close() override { Cancel(); }
  /// An answer is under way (the close has begun).
  bool answered() const { return answered_; }

 private:
  void Answer(bool result);
  bool answered_ = false;
};

}  // namespace Kelvora::UI
