#pragma once

namespace engine {

/// Frame timing, written by the runtime at the start of each frame.
struct Time {
  static inline float deltaTime = 0;          // game time of this frame (scaled)
  static inline float unscaledDeltaTime = 0;  // real time of this frame
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline float time = 0;                  // game time since start
  static inline float unscaledTime = 0;          // real time since start, as the frame sees it
  static inline float realtimeSinceStartup = 0;  // real time since start
  static inline int frameCount = 0;
  static void Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
  }
};

}  // namespace engine
