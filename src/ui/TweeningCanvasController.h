#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/reflect/Describe.h"
#include "ui/TweeningCanvas.h"

namespace Kelvora::UI {

/// Opens, closes and switches the tweening canvases found below it, by key. The map is filled
/// once, when the controller is created, from the canvases on its object and its active
/// descendants; it does not own them.
class TweeningCanvasController : public engine::Component {
  KV_COMPONENT(TweeningCanvasController)
 public:
  /// Canvas by key (exact, case-sensitive).
  std::map<std::string, engine::Ref<TweeningCanvas>, std::less<>> tweeningCanvasDict;
  /// The screen on display; none until set.
  engine::Ref<TweeningCanvas> currentCanvas;

  /// Opens the canvas of `key`; an unknown key does nothing (and never calls back).
  void PopupCanvas(const std::string& key);
  void PopupCanvas(const std::string& key, std::function<void()> callback);
  /// Closes the canvas of `key`; an unknown key does nothing (and never calls back).
  void CloseCanvas(const std::string& key);
  void CloseCanvas(const std::string& key, std::function<void()> callback);
  /// Closes the current canvas, then opens the one of `key`, which becomes current when its
  /// open has ended. An unknown key leaves only the close.
  void SwitchCanvas(const std::string& key);

  void OnCreate() override;

 private:
  TweeningCanvas* Find(std::string_view key) const;
  void OpenAsCurrent(TweeningCanvas* canvas);
};

}  // namespace Kelvora::UI
