/*
 * Produces one process-wide sequence of random numbers from four words of state. Seed fills them,
 * NextUInt advances them, and the ranged and float forms each use up one draw at most, so an extra
 * call anywhere shifts what later callers get.
 */
#include "engine/base/Random.h"

namespace engine {

namespace {
uint32_t g_s[4];

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gives the state a fixed start, as an all-zero state would yield zeros forever.
struct Init {
  Init() { Random::Seed(0x4B454C56ull); }
} g_init;
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g_s[0] = static_cast<uint32_t>(a);
  g_s[1] = static_cast<uint32_t>(a >> 32);
  g_s[2] = static_cast<uint32_t>(b);
  g_s[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextUInt() {
  const uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
  const uint32_t t = g_s[1] << 9;
  g_s[2] ^= g_s[0];
  g_s[3] ^= g_s[1];
  g_s[1] ^= g_s[2];
  g_s[0] ^= g_s[3];
  g_s[2] ^= t;
  g_s[3] = Rotl(g_s[3], 11);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first, since max - min can overflow an int. With a span of 10, a draw of 0x80000000
  // gives 5.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift keeps the bias below 2^-32 without a rejection loop.
  uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(min + static_cast<int64_t>(r));
}

// 24 bits fit a float exactly, and dividing by 2^24 - 1 lets the top draw reach 1.
float Random::value() { return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
