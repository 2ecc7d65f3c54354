#pragma once
// `ui` lives apart from `UI` so that no two file names differ only in case.
#include "engine/reflect/Describe.h"

/// The lower-case twin of `UI` in the scene-per-level progression.
class ui : public engine::Component {
  KV_COMPONENT(ui)
 public:
  /// The first ui created.
  static inline engine::Ref<ui> instance;
  /// Number of scenes in the build, read when the component starts.
  int num = 0;

  void nextlevel();
  void restartlevel();

  void OnCreate() override;
  void OnStart() override;
};
