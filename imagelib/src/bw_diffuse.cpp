/*
 * Diffuses the rounding error of each pixel to neighbours that are still to come, using one of
 * three filters. Init precomputes every weighted error with the loss already applied and sets up
 * two or three error rows; Row then thresholds one line, spreads its errors and rotates the rows.
 * Because those rows carry state, Init comes first and the lines follow in order from 0.
 */
#include "bw_diffuse.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct FilterSpec {
  int divisor, border, rows;
};
// Entry 0 is filler, as kinds start at 1. The divisor is the sum of the filter's weights, 7 + 3 +
// 5 + 1 = 16 for kind 1, and border is its largest column offset.
constexpr FilterSpec kFilters[4] = {{0, 0, 0}, {16, 1, 2}, {42, 2, 3}, {48, 2, 3}};

}  // namespace

bool TovBwDiffuser::Init(int kind, int32_t width, int loss, int random) {
  static constexpr Tap kFloyd[] = {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}};
  static constexpr Tap kStucki[] = {{0, 1, 8},  {0, 2, 4},  {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4},
                                    {1, 2, 2},  {2, -2, 1}, {2, -1, 2}, {2, 0, 4},  {2, 1, 2}, {2, 2, 1}};
  static constexpr Tap kJarvis[] = {{0, 1, 7},  {0, 2, 5},  {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5},
                                    {1, 2, 3},  {2, -2, 1}, {2, -1, 3}, {2, 0, 5},  {2, 1, 3}, {2, 2, 1}};
  kind_ = kind;
  width_ = width;
  loss_ = loss;
  random_ = random;
  const FilterSpec& f = kFilters[kind];
  border_ = f.border;
  rowCount_ = f.rows;
  if (kind == 1) taps_ = kFloyd, tapCount_ = 4;
  else if (kind == 2) taps_ = kStucki, tapCount_ = 12;
  else taps_ = kJarvis, tapCount_ = 12;

  const size_t stride = static_cast<size_t>(width) + 2 * static_cast<size_t>(border_);
  if (!weights_.Allocate(9 * 511) || !errors_.Allocate(stride * static_cast<size_t>(rowCount_), true)) return false;
  // Weights go up to 8 and errors from -255 to 255, hence 9 * 511 entries. Kind 1 without loss
  // turns weight 7 and error -105 into -735 / 16 = -45, truncated toward zero.
  for (int w = 0; w <= 8; ++w)
    for (int e = -255; e <= 255; ++e)
      weights_[static_cast<size_t>(w) * 511 + static_cast<size_t>(e + 255)] = (w * e * (100 - loss)) / (f.divisor * 100);
  // The pointers skip the left border, so columns -border_ to width + border_ - 1 are valid and
  // taps at the edges need no test.
  for (int r = 0; r < rowCount_; ++r) rows_[r] = errors_.data() + static_cast<size_t>(r) * stride + border_;
  return true;
}

void TovBwDiffuser::Row(int32_t y, const uint8_t* gray, int threshold, uint8_t* bits) {
  const size_t stride = static_cast<size_t>(width_) + 2 * static_cast<size_t>(border_);
  int32_t* last = rows_[rowCount_ - 1];
  // The furthest row still holds errors that were used up before the last rotation; they would be
  // added a second time without this.
  std::memset(last - border_, 0, stride * sizeof(int32_t));
  int32_t* e0 = rows_[0];
  int32_t* e1 = rows_[1];
  int32_t* e2 = rows_[rowCount_ - 1];
  const int d = (y & 1) ? -1 : 1;
  int32_t x = d > 0 ? 0 : width_ - 1;
  const int q = random_ * 128 / 100;
  for (int32_t i = 0; i < width_; ++i, x += d) {
    // The clamp keeps e within -255..255, the range of the weight table. Grey 100 with error 50
    // gives 150; at threshold 127 that is white and leaves -105.
    const int v = std::clamp(gray[x] + e0[x], 0, 255);
    int e = v;
    if (v >= threshold) {
      bits[x >> 3] = static_cast<uint8_t>(bits[x >> 3] | (0x80 >> (x & 7)));
      e = v - 255;
    }
    if (loss_ == 100) continue;
    if (random_ > 0 && kind_ == 1) {
      const int w5 = W(5, e), w1 = W(1, e);
      // What one neighbour gains another loses (f5 between e0 and e1, f1 between two cells of e1),
      // so the total is unchanged. The test for zero avoids a modulo by 0.
      const int f5 = w5 ? ((rng_.Next() % (2 * w5)) - w5) * random_ / 100 : 0;
      const int f1 = w1 ? ((rng_.Next() % (2 * w1)) - w1) * random_ / 100 : 0;
      e0[x + d] += W(7, e) + f5;
      e1[x] += w5 - f5;
      e1[x + d] += w1 - f1;
      e1[x - d] += W(3, e) + f1;
    } else if (random_ > 0 && kind_ == 3) {
      const int a = rng_.Next();
      const int w7 = W(7, e), w5 = W(5, e), w3 = W(3, e), w1 = W(1, e);
      // One draw serves all four weights. q is the percentage in 1/128, so 50 becomes 64 and the
      // shift by 7 halves the value. Each delta is added as often as it is subtracted below.
      auto delta = [&](int w) { return w ? (((a % (2 * w)) - w) * q) >> 7 : 0; };
      const int d7 = delta(w7), d5 = delta(w5), d3 = delta(w3), d1 = delta(w1);
      e0[x + d] += w7 + d7;
      e0[x + 2 * d] += w5 - d5;
      e1[x - 2 * d] += w3 - d3;
      e1[x - d] += w5 + d5;
      e1[x] += w7 - d7;
      e1[x + d] += w5 - d5;
      e1[x + 2 * d] += w3 + d3;
      e2[x - 2 * d] += w1 + d1;
      e2[x - d] += w3 - d3;
      e2[x] += w5 + d5;
      e2[x + d] += w3 + d3;
      e2[x + 2 * d] += w1 - d1;
    } else {
      for (int t = 0; t < tapCount_; ++t) rows_[taps_[t].row][x + taps_[t].offset * d] += W(taps_[t].weight, e);
    }
  }
  // The next row's errors become current; the old current row is reused for the furthest row.
  std::rotate(rows_, rows_ + 1, rows_ + rowCount_);
}
