// The best of several timed runs, in milliseconds: on a shared machine the fastest run is the one
// least disturbed by other work.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double BestMs(const std::function<void()>& f, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}
