// The per-byte loops below are written to vectorise; GCC's default -O2 cost model leaves them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "filter_window.h"
#include "vector_clones.h"
#include "tov/filter.h"

namespace {

template <typename Acc>
void AddScaled(Acc* __restrict sums, const uint8_t* __restrict p, Acc c, ptrdiff_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) sums[i] += c * static_cast<Acc>(p[i]);
}
// The 32-bit sums of every common kernel, built for AVX2 beside the baseline.
TOV_VECTOR_CLONES void AddScaled32(int32_t* __restrict sums, const uint8_t* __restrict p, int32_t c, ptrdiff_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) sums[i] += c * static_cast<int32_t>(p[i]);
}
TOV_VECTOR_CLONES void Store32(const int32_t* __restrict sums, int32_t off, uint8_t* __restrict out, ptrdiff_t len) {
  for (ptrdiff_t i = 0; i < len; ++i) {
    const int32_t v = off + (sums[i] >> 12);
    out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

template <typename Acc>
void Store(const Acc* __restrict sums, int64_t offset, uint8_t* __restrict out, ptrdiff_t len) {
  if constexpr (sizeof(Acc) == 4) {
    if (offset >= -(int64_t{1} << 30) && offset <= (int64_t{1} << 30)) {
      Store32(sums, static_cast<int32_t>(offset), out, len);
      return;
    }
  }
  for (ptrdiff_t i = 0; i < len; ++i) {
    const int64_t v = offset + (static_cast<int64_t>(sums[i]) >> 12);
    out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// One output row: each byte is offset + (sum over the kernel of T_k[v_k]) >> 12. T_k[v] is c_k * v
// exactly, so the row is summed with multiplications, which vectorise where table lookups cannot;
// the sums are the same. kN fixes the kernel size at compile time for the common sizes (0: any n).
template <typename Acc, int kN>
void ConvolveRow(const TovRowWindow& window, int n, int bpp, const Acc* coef, int64_t offset, uint8_t* out,
                 const uint8_t** rows, Acc* sums) {
  const int size = kN ? kN : n;
  const int half = size / 2;
  for (int i = 0; i < size; ++i) rows[i] = window.Row(i);
  const ptrdiff_t len = static_cast<ptrdiff_t>(window.RowLength());
  for (ptrdiff_t i = 0; i < len; ++i) sums[i] = 0;
  for (int ky = 0; ky < size; ++ky)
    for (int kx = 0; kx < size; ++kx) {
      const Acc c = coef[ky * size + kx];
      if (c == 0) continue;
      if constexpr (sizeof(Acc) == 4) AddScaled32(sums, rows[ky] + static_cast<ptrdiff_t>(kx - half) * bpp, c, len);
      else AddScaled(sums, rows[ky] + static_cast<ptrdiff_t>(kx - half) * bpp, c, len);
    }
  Store(sums, offset, out, len);
}

template <typename Acc>
int Run(TovProgress* progress, TovImage* image, int n, int bpp, const int64_t* coef, int64_t offset) {
  TovProgressEnd end(progress);
  const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
  TovWorkBuffer<Acc> coefs;
  const TovBandPlan plan = TovPlanBands(image->height, int64_t{image->rowBytes} * n, n / 2);
  TovBandEdges edges;
  if (!coefs.Allocate(nn) || !edges.Init(image, plan, n / 2)) return TOV_ERR_NOMEMORY;
  for (size_t k = 0; k < nn; ++k) coefs[k] = static_cast<Acc>(coef[k]);

  return TovRunBands(progress, plan, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    TovWorkBuffer<Acc> sums;
    TovWorkBuffer<const uint8_t*> rows;
    TovRowWindow window;
    if (!rows.Allocate(static_cast<size_t>(n)) || !window.Init(image, n, bpp, first, last, &edges) ||
        !sums.Allocate(window.RowLength()))
      return TOV_ERR_NOMEMORY;
    for (int32_t y = first; y < last; ++y) {
      window.Enter(y);
      uint8_t* out = TovGetRowAddress(image, y);
      switch (n) {
        case 3: ConvolveRow<Acc, 3>(window, n, bpp, coefs.data(), offset, out, rows.data(), sums.data()); break;
        case 5: ConvolveRow<Acc, 5>(window, n, bpp, coefs.data(), offset, out, rows.data(), sums.data()); break;
        default: ConvolveRow<Acc, 0>(window, n, bpp, coefs.data(), offset, out, rows.data(), sums.data()); break;
      }
      window.Advance();
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

}  // namespace

int TovConvolve(TovProgress* progress, TovImage* image, int n, const int32_t* coefficients, int32_t divisor,
                int32_t offset) {
  // A zero divisor or a size below 1 has no table to build.
  if (!image || !coefficients || n <= 0 || n % 2 == 0 || divisor == 0) return TOV_ERR_INVALID;
  const int bpp = TovFilterPixelBytes(image);
  if (bpp == 0) return TOV_ERR_UNSUPPORTED;

  const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
  TovWorkBuffer<int64_t> coef;
  if (!coef.Allocate(nn)) {
    TovEndProgress(progress);
    return TOV_ERR_NOMEMORY;
  }
  // The sums keep 32 bits where no kernel can leave them, and 64 bits for extreme coefficients.
  long double bound = 0;
  for (size_t k = 0; k < nn; ++k) {
    coef[k] = static_cast<int64_t>(coefficients[k]) * 4096 / divisor;
    bound += std::fabs(static_cast<long double>(coef[k])) * 255;
  }
  if (bound > 4e18L) return TOV_ERR_INVALID;
  if (bound <= 2147483647.0L) return Run<int32_t>(progress, image, n, bpp, coef.data(), offset);
  return Run<int64_t>(progress, image, n, bpp, coef.data(), offset);
}
