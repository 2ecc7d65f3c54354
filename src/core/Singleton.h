#pragma once
#include "engine/scene/GameObject.h"

namespace Kelvora::Utils {

/// Base of the components of which one live instance is wanted, reached through `instance()`.
/// A later duplicate destroys its whole object (at the end of the frame) and never registers.
template <class T>
class Singleton : public engine::Component {
 public:
  static T* instance() { return m_Instance.get(); }
  static bool IsInstanceExists() { return static_cast<bool>(m_Instance); }

  /// Derived classes with their own creation step call this first.
  void OnCreate() override {
    if (m_Instance) {
      engine::Destroy(gameObject());
      return;
    }
    m_Instance = static_cast<T*>(this);
  }
  void OnDestroy() override {
    if (m_Instance.get() == this) m_Instance.reset();
  }

 protected:
  static void SetInstance(T* value) { m_Instance = value; }

 private:
  static inline engine::Ref<T> m_Instance;
};

}  // namespace Kelvora::Utils
