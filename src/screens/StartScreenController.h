#pragma once
#include "ui/ScreenController.h"

namespace Kelvora::Loading {

/// The main scene's start screen: its play button starts the game through the scene's host; its
/// shop button switches the menu's canvases to the shop.
class StartScreenController : public UI::ScreenController {
  KV_COMPONENT(StartScreenController)
 public:
  void Play();
  void OpenShop();
};

}  // namespace Kelvora::Loading
