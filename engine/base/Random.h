#pragma once
#include <cstdint>

namespace engine {

/// One global, seedable generator (xoshiro128**), identical on every compiler and platform.
class Random {
 public:
  static void Seed(uint64_t seed);
  /// Integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  /// Float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Float in [0, 1].
  static float value();
  static uint32_t NextUInt();
};

}  // namespace engine
