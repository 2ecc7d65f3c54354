#pragma once
#include "engine/reflect/Describe.h"

/// Next and restart buttons of the scene-per-level progression, by scene build index.
class UI : public engine::Component {
  KV_COMPONENT(UI)
 public:
  engine::Ref<engine::GameObject> gamepanel;
  /// The first UI created.
  static inline engine::Ref<UI> instance;
  /// Number of scenes in the build, read when the component starts.
  int num = 0;
  bool over = false;

  void nextlevel();
  void restartlevel();

  void OnCreate() override;
  void OnStart() override;
};
