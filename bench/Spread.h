#pragma once
// The median and the spread (fastest, slowest) of a benchmark's runs: a shared machine's load
// shows in the spread, not in a mean.
#include <algorithm>
#include <vector>

struct Spread {
  double median, min, max;
};

inline Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {0, 0, 0};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}
