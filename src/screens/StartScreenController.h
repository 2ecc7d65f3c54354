#pragma once
#include "ui/ScreenController.h"

namespace Kelvora::Loading {

/// The main scene's start screen: its play button starts the game through the scene's host.
class StartScreenController : public UI::ScreenController {
  KV_COMPONENT(StartScreenController)
 public:
  void Play();
};

}  // namespace Kelvora::Loading
