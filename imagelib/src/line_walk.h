// The library's one line rasteriser: brush lines, traced borders and polygon outlines must
// visit the same pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace tov {

// Calls visit(x, y) for every point of the line, both ends included, walking the major axis
// (y on a tie) from the end with the smaller major coordinate; the minor coordinate steps on a
// tie only when it increases.
template <typename Visit>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit&& visit) {
  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  const bool xMajor = std::llabs(dx) > std::llabs(dy);
  int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;  // major, minor of the start
  int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int64_t M = a1 - a0, m = std::llabs(b1 - b0);
  const int64_t step = b1 > b0 ? 1 : -1;
  int64_t d = 2 * m - M;
  int64_t b = b0;
  for (int64_t a = a0; a <= a1; ++a) {
    if (xMajor) visit(static_cast<int32_t>(a), static_cast<int32_t>(b));
    else visit(static_cast<int32_t>(b), static_cast<int32_t>(a));
    if (step > 0 ? d >= 0 : d > 0) {
      b += step;
      d += 2 * m - 2 * M;
    } else {
      d += 2 * m;
    }
  }
}

}  // namespace tov
