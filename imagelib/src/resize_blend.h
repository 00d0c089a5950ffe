// The bilinear blend of the resampler in 12-bit fixed point, shared by the row resampler and the
// smooth resize: a = A[cl] + ((A[ch] - A[cl]) * cf >> 12) per row, then a + ((b - a) * rf >> 12).
#pragma once

#include <cstddef>
#include <cstdint>

struct TovBlendColumns {
  const int32_t* low;
  const int32_t* high;
  const int32_t* fraction;
  int32_t count;
};

// One source row blended between its column pairs; C bytes per pixel.
template <int C>
inline void TovLerpColumns(const uint8_t* __restrict src, const TovBlendColumns& cols, uint8_t* __restrict out) {
  for (int32_t j = 0; j < cols.count; ++j, out += C) {
    const uint8_t* lo = src + static_cast<size_t>(cols.low[j]) * C;
    const uint8_t* hi = src + static_cast<size_t>(cols.high[j]) * C;
    const int32_t f = cols.fraction[j];
    for (int c = 0; c < C; ++c) out[c] = static_cast<uint8_t>(lo[c] + (((hi[c] - lo[c]) * f) >> 12));
  }
}

// Two column-blended rows blended by the row weight (resize_columns.cpp).
void TovLerpRows(const uint8_t* a, const uint8_t* b, int32_t f, uint8_t* out, size_t n);

// Both steps at once for one output row, from source rows A and B.
template <int C>
inline void TovBlendRow(const uint8_t* A, const uint8_t* B, const TovBlendColumns& cols, int32_t rowFraction,
                        uint8_t* out) {
  if (rowFraction == 0) {  // the second row has no weight
    TovLerpColumns<C>(A, cols, out);
    return;
  }
  for (int32_t j = 0; j < cols.count; ++j, out += C) {
    const size_t lo = static_cast<size_t>(cols.low[j]) * C, hi = static_cast<size_t>(cols.high[j]) * C;
    const int32_t f = cols.fraction[j];
    for (int c = 0; c < C; ++c) {
      const int32_t a = static_cast<uint8_t>(A[lo + c] + (((A[hi + c] - A[lo + c]) * f) >> 12));
      const int32_t b = static_cast<uint8_t>(B[lo + c] + (((B[hi + c] - B[lo + c]) * f) >> 12));
      out[c] = static_cast<uint8_t>(a + (((b - a) * rowFraction) >> 12));
    }
  }
}
