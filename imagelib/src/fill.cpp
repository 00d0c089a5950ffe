/*
 * Fills an image with a linear gradient, paints a colour through a mask, and scatters pixels at
 * random within a given range. The gradient projects each pixel onto the line between two points
 * and interpolates along a row with integer quotients and remainders, without a division per
 * pixel. The scatter works in place: a ring of rows collects the new content while the image still
 * supplies the old pixels. Both the mask fill and the scatter can be cancelled between rows, with
 * finished rows already changed.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "tov/image.h"
#include "pixel_bits.h"
#include "tov/fill.h"
#include "tov/random.h"

namespace {

// Position along the gradient's line, in 1/4096 of a pixel; 64-bit because x * dx * 4096
// leaves 32 bits on ordinary images.
int64_t Position(int64_t x, int64_t y, int64_t dx, int64_t dy) {
  // Points on a perpendicular to the line share one position. Dividing by the longer side keeps
  // the divisor nonzero unless both are 0, which the caller rules out. For dx = 4, dy = 2 the
  // point (2, 3) gives 8192 + 6144 = 14336, or 3.5 pixels.
  if (std::llabs(dx) < std::llabs(dy)) return y * 4096 + (x * dx * 4096) / dy;
  return x * 4096 + (y * dy * 4096) / dx;
}

void CopyPixel(const uint8_t* src, int32_t from, uint8_t* dst, int32_t to, int bits) {
  switch (bits) {
    case 24: std::memcpy(dst + 3 * static_cast<size_t>(to), src + 3 * static_cast<size_t>(from), 3); break;
    case 8: dst[to] = src[from]; break;
    default: TovPutPacked(dst, to, bits, TovGetPacked(src, from, bits)); break;
  }
}

// Needs d > 0 and leaves r in 0..d - 1. For -7 / 3 the built-in division gives -2 and -1,
// corrected here to -3 and 2.
void FloorDiv(int64_t n, int64_t d, int64_t& q, int64_t& r) {
  q = n / d;
  r = n % d;
  if (r < 0) {
    --q;
    r += d;
  }
}

// One row of the gradient: a + (t - lo) * (b - a) / (hi - lo) per channel, with the quotient
// carried from column to column instead of divided anew, since the position moves along a row by
// one of very few steps.
template <int C>
void GradientRow(uint8_t* row, int32_t w, int64_t rowTerm, const int64_t* columnTerm, int64_t lo, int64_t hi,
                 int64_t range, const int64_t* a, const int64_t* b) {
  int64_t span[C], sign[C], q[C], r[C], dq[C] = {}, dr[C] = {};
  // INT64_MIN is no real step, so the first column change always computes dq and dr.
  int64_t t = rowTerm + columnTerm[0], lastStep = INT64_MIN;
  for (int k = 0; k < C; ++k) {
    // The span is taken without its sign, which makes rounding go toward a whether the channel
    // rises or falls.
    span[k] = std::llabs(b[k] - a[k]);
    sign[k] = b[k] >= a[k] ? 1 : -1;
    FloorDiv((t - lo) * span[k], range, q[k], r[k]);
  }
  for (int32_t x = 0; x < w; ++x) {
    if (x > 0) {
      const int64_t step = columnTerm[x] - columnTerm[x - 1];
      t += step;
      // On a shallow line the step is 4096 throughout. On a steep one it alternates by rounding:
      // dx = 1, dy = 3 gives 1365, 1365, 1366.
      if (step != lastStep) {
        lastStep = step;
        for (int k = 0; k < C; ++k) FloorDiv(step * span[k], range, dq[k], dr[k]);
      }
      for (int k = 0; k < C; ++k) {
        // At each column q * range + r equals (t - lo) * span. Both remainders are below range, so
        // their sum is below 2 * range and one correction is enough.
        q[k] += dq[k];
        r[k] += dr[k];
        if (r[k] >= range) {
          ++q[k];
          r[k] -= range;
        }
      }
    }
    uint8_t* p = row + static_cast<size_t>(x) * C;
    // Beyond either end the colour stays flat, and q is used only strictly between them. From 200
    // to 100 over 10 pixels, the position 3 pixels in has q = 30 and gives 170.
    for (int k = 0; k < C; ++k)
      p[k] = static_cast<uint8_t>(t <= lo ? a[k] : t >= hi ? b[k] : a[k] + sign[k] * q[k]);
  }
}

}  // namespace

// The end value and colour come before the start ones in the parameter list. A nonzero skip
// returns TOV_OK before the image is looked at.
int TovGradientFill(TovProgress* progress, TovImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int skip, int32_t endValue, TovColor endColor, int32_t startValue, TovColor startColor) {
  TovProgressEnd end(progress);
  if (skip) return TOV_OK;
  const bool gray = image->bitCount == 8 && image->model == TOV_MODEL_GRAY;
  if (!gray && image->bitCount != 24) return TOV_ERR_UNSUPPORTED;
  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;

  // Channels in blue, green, red order; grey uses the first.
  int64_t start[3] = {startColor.blue, startColor.green, startColor.red};
  int64_t finish[3] = {endColor.blue, endColor.green, endColor.red};
  if (gray) {
    start[0] = startValue;
    finish[0] = endValue;
  }
  const int32_t w = image->width;
  auto put = [&](uint8_t* row, int32_t x, const int64_t* c) {
    if (gray) row[x] = static_cast<uint8_t>(c[0]);
    else
      for (int k = 0; k < 3; ++k) row[3 * static_cast<size_t>(x) + k] = static_cast<uint8_t>(c[k]);
  };
  if (dx == 0 && dy == 0) {  // no direction: the start everywhere
    for (int32_t y = 0; y < image->height; ++y)
      for (int32_t x = 0; x < w; ++x) put(TovGetRowAddress(image, y), x, start);
    return TOV_OK;
  }
  const int64_t t0 = Position(x0, y0, dx, dy), t1 = Position(x1, y1, dx, dy);
  const int64_t lo = std::min(t0, t1), hi = std::max(t0, t1);
  // a belongs to the lower position and b to the higher. A line drawn right to left has t0 > t1,
  // so the two colours change places.
  const int64_t* a = t0 < t1 ? start : finish;
  const int64_t* b = t0 < t1 ? finish : start;
  // One of the two terms of the position depends only on the column: take it from a table.
  const bool steep = std::llabs(dx) < std::llabs(dy);
  std::vector<int64_t> columnTerm;
  try {
    columnTerm.resize(static_cast<size_t>(w));
  } catch (const std::bad_alloc&) {
    return TOV_ERR_NOMEMORY;
  }
  for (int32_t x = 0; x < w; ++x) columnTerm[x] = steep ? (x * dx * 4096) / dy : int64_t{x} * 4096;
  const int64_t range = hi - lo;
  for (int32_t y = 0; y < image->height; ++y) {
    const int64_t rowTerm = steep ? int64_t{y} * 4096 : (y * dy * 4096) / dx;
    if (gray) GradientRow<1>(TovGetRowAddress(image, y), w, rowTerm, columnTerm.data(), lo, hi, range, a, b);
    else GradientRow<3>(TovGetRowAddress(image, y), w, rowTerm, columnTerm.data(), lo, hi, range, a, b);
  }
  return TOV_OK;
}

// Mask pixel (0, 0) lies on (x, row). Any nonzero mask value paints in full, without blending, and
// a mask that misses the image returns TOV_OK.
int TovFillMasked(TovProgress* progress, TovImage* image, const TovImage* mask, int32_t x, int32_t row,
                  int32_t value, TovColor color) {
  TovProgressEnd end(progress);
  if (mask->bitCount != 8) return TOV_ERR_INVALID;
  // With x = -2 painting starts at image column 0, which reads mask column 2.
  const int32_t c0 = std::max(x, 0), c1 = std::min<int64_t>(static_cast<int64_t>(x) + mask->width, image->width);
  const int32_t r0 = std::max(row, 0), r1 = std::min<int64_t>(static_cast<int64_t>(row) + mask->height, image->height);
  if (c0 >= c1 || r0 >= r1) return TOV_OK;
  const int bits = image->bitCount;
  const auto total = static_cast<uint32_t>(r1 - r0);
  for (int32_t r = r0; r < r1; ++r) {
    uint8_t* dst = TovGetRowAddress(image, r);
    const uint8_t* m = TovGetRowAddress(mask, r - row);
    for (int32_t col = c0; col < c1; ++col) {
      if (!m[col - x]) continue;
      switch (bits) {
        case 24: std::memcpy(dst + 3 * static_cast<size_t>(col), &color, 3); break;
        case 8: dst[col] = static_cast<uint8_t>(value); break;
        default: TovPutPacked(dst, col, bits, value); break;
      }
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(r - r0 + 1), total)) return TOV_ERR_CANCELLED;
  }
  return TOV_OK;
}

int TovDiffuse(TovProgress* progress, TovImage* image, int32_t horizontalRange, int32_t verticalRange) {
  TovProgressEnd end(progress);
  if (horizontalRange < 0 || verticalRange < 0) return TOV_ERR_INVALID;
  const int32_t a = horizontalRange, b = verticalRange, h = image->height, w = image->width;
  const auto rb = static_cast<size_t>(image->rowBytes);
  // Row i can throw pixels up to b rows either way, so rows i - b to i + b have to be held at
  // once.
  const int64_t ringRows = 2 * static_cast<int64_t>(b) + 1;
  std::vector<uint8_t> ring;
  try {
    ring.resize(static_cast<size_t>(ringRows) * rb);
  } catch (const std::bad_alloc&) {
    return TOV_ERR_NOMEMORY;
  }
  // The buffer holding the new content of image row r.
  auto buffer = [&](int64_t r) { return ring.data() + static_cast<size_t>(r % ringRows) * rb; };
  // The buffers start as copies, so a position that no pixel is thrown to keeps its old value.
  for (int32_t r = 0; r <= b && r < h; ++r) std::memcpy(buffer(r), TovGetRowAddress(image, r), rb);

  TovRandom random;
  const int bits = image->bitCount;
  for (int32_t i = 0; i < h; ++i) {
    const uint8_t* src = TovGetRowAddress(image, i);
    for (int32_t j = 0; j < w; ++j) {
      // With a = 3 a draw of 0 moves the pixel by 3, and a remainder of 5 moves it by -2. The test
      // for a > 0 avoids a modulo by zero.
      const int64_t col = a > 0 ? j + a - random.Next() % (2 * static_cast<int64_t>(a)) : j;
      const int64_t c = b > 0 ? b - random.Next() % (2 * static_cast<int64_t>(b)) : 0;
      // A target outside the image drops the pixel. If several hit the same place, the last one
      // stays.
      if (col < 0 || col >= w || i + c < 0 || i + c >= h) continue;
      CopyPixel(src, j, buffer(i + c), static_cast<int32_t>(col), bits);
    }
    // No later row reaches back to i - b, so it is final. Writing it earlier than this would lose
    // pixels; the rows still to be read stay original because only rows up to i are overwritten.
    if (i >= b) std::memcpy(TovGetRowAddress(image, i - b), buffer(i - b), rb);
    // The buffer of row i - b takes row i + b + 1.
    if (static_cast<int64_t>(i) + b + 1 < h) std::memcpy(buffer(i + b + 1), TovGetRowAddress(image, i + b + 1), rb);
    if (TovReportProgress(progress, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(h))) return TOV_ERR_CANCELLED;
  }
  // The loop wrote rows only up to h - 1 - b, so the last b rows are still in the ring; if b
  // exceeds h, that is the whole image.
  for (int64_t r = std::max<int64_t>(0, static_cast<int64_t>(h) - b); r < h; ++r)
    std::memcpy(TovGetRowAddress(image, static_cast<int32_t>(r)), buffer(r), rb);
  return TOV_OK;
}
