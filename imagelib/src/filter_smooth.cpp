/*
 * Smooths an 8-bit image in place, averaging more neighbours where the window around a pixel
 * varies more. The driver slides a row window down the image and passes its row pointers to the
 * per-pixel function, which leaves the pixel alone where the spread is small. The window keeps
 * copies of the rows, so results written to the image do not feed into later pixels.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "filter_window.h"
#include "tov/filter.h"

namespace {

// The new value of a pixel from its window (values row by row, lowest row first).
uint8_t Smooth(const uint8_t* const* rows, int n, int32_t x, uint8_t c) {
  const int half = n / 2;
  const int64_t count = static_cast<int64_t>(n) * n;
  int64_t sum = 0, sumSquares = 0;
  std::array<int, 256> byDistance{};
  for (int r = 0; r < n; ++r)
    for (int dx = -half; dx <= half; ++dx) {
      const int v = rows[r][x + dx];
      sum += v;
      sumSquares += v * v;
      if (r != half || dx != 0) ++byDistance[std::abs(v - c)];
    }
  const int64_t mean = sum / count;
  const int64_t variance = sumSquares / count - mean * mean;
  if (variance <= 0) return c;
  // Ends with m - 1 as the whole square root of the variance. For n = 3 and variance 4096, m is 65
  // and the share is 8 * 64 / 128 = 4 of the 8 neighbours; a root below 16 gives share 0.
  int64_t m = 1;
  while (m < 256 && m * m <= variance) ++m;
  const int64_t share = std::min((count - 1) * (m - 1) / 128, count - 1);
  if (share == 0) return c;

  // The share nearest neighbours in a stable order: every distance below the last one taken,
  // and of that last distance the first ones in window order.
  int64_t taken = 0;
  // The counts add up to count - 1, which is at least share, so last stays within the table. With
  // share 4 and counts 1, 2 and 5 at distances 0, 2 and 5, taken stops at 3, last is 5 and one
  // more value is needed.
  int last = 0;
  while (taken + byDistance[last] < share) taken += byDistance[last++];
  int64_t needAtLast = share - taken;
  int64_t total = 0;
  for (int r = 0; r < n; ++r)
    for (int dx = -half; dx <= half; ++dx) {
      if (r == half && dx == 0) continue;
      const int v = rows[r][x + dx];
      const int d = std::abs(v - c);
      if (d < last) total += v;
      else if (d == last && needAtLast > 0) {
        total += v;
        --needAtLast;
      }
    }
  return static_cast<uint8_t>(total / share);
}

}  // namespace

int TovSmoothAdaptive(TovProgress* progress, TovImage* image, int n) {
  if (!image || n <= 0 || n % 2 == 0) return TOV_ERR_INVALID;
  if (image->bitCount != 8) return TOV_ERR_UNSUPPORTED;

  TovRowWindow window;
  TovWorkBuffer<const uint8_t*> rows;
  if (!window.Init(image, n, 1) || !rows.Allocate(static_cast<size_t>(n))) {
    TovEndProgress(progress);
    return TOV_ERR_NOMEMORY;
  }
  for (int32_t y = 0; y < image->height; ++y) {
    window.Enter(y);
    // Fetched again for each row, because Advance rotates the buffers.
    for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = window.Row(i);
    uint8_t* out = TovGetRowAddress(image, y);
    const uint8_t* centre = window.Row(n / 2);
    for (int32_t x = 0; x < image->width; ++x) out[x] = Smooth(rows.data(), n, x, centre[x]);
    window.Advance();
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(image->height))) {
      TovEndProgress(progress);
      return TOV_ERR_CANCELLED;
    }
  }
  TovEndProgress(progress);
  return TOV_OK;
}
