// The per-byte loops below are written to vectorise; GCC's default -O2 cost model leaves them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

#include <algorithm>
#include <array>
#include <cstdlib>

#include "filter_window.h"
#include "vector_clones.h"
#include "tov/filter.h"

namespace {

inline uint8_t Keep(uint8_t median, uint8_t value, int t) {
  return std::abs(int{median} - int{value}) >= t ? median : value;
}

// Branch-free min and max over distinct buffers, so that the compiler can take many bytes at once.
TOV_VECTOR_CLONES void SortColumns(const uint8_t* __restrict r0, const uint8_t* __restrict r1,
                                   const uint8_t* __restrict r2, ptrdiff_t n, uint8_t* __restrict lo,
                                   uint8_t* __restrict mid, uint8_t* __restrict hi) {
  for (ptrdiff_t j = 0; j < n; ++j) {
    const uint8_t a = r0[j], b = r1[j], c = r2[j];
    const uint8_t ab = std::min(a, b), AB = std::max(a, b);
    lo[j] = std::min(ab, c);
    hi[j] = std::max(AB, c);
    mid[j] = std::max(ab, std::min(AB, c));
  }
}

// Each pixel's median from the sorted columns of the pixel and of its left and right neighbours
// (bpp bytes apart), kept where it differs from the pixel by less than the threshold.
TOV_VECTOR_CLONES void MediansOfColumns(const uint8_t* __restrict lo, const uint8_t* __restrict mid,
                                        const uint8_t* __restrict hi, const uint8_t* __restrict centre, int bpp,
                                        ptrdiff_t len, uint8_t threshold, uint8_t* __restrict out) {
  const uint8_t *loL = lo, *loC = lo + bpp, *loR = lo + 2 * bpp;
  const uint8_t *midL = mid, *midC = mid + bpp, *midR = mid + 2 * bpp;
  const uint8_t *hiL = hi, *hiC = hi + bpp, *hiR = hi + 2 * bpp;
  for (ptrdiff_t i = 0; i < len; ++i) {
    const uint8_t maxLo = std::max(std::max(loL[i], loC[i]), loR[i]);
    const uint8_t minHi = std::min(std::min(hiL[i], hiC[i]), hiR[i]);
    const uint8_t a = midL[i], b = midC[i], c = midR[i];
    const uint8_t midMid = std::max(std::min(a, b), std::min(std::max(a, b), c));
    const uint8_t m = std::max(std::min(maxLo, midMid), std::min(std::max(maxLo, midMid), minHi));
    const uint8_t v = centre[i];
    const uint8_t diff = static_cast<uint8_t>(std::max(m, v) - std::min(m, v));
    out[i] = diff >= threshold ? m : v;
  }
}

// 3 x 3: with each window column sorted once, the median of nine is the median of the largest
// low, the middle middle and the smallest high of three neighbouring columns.
class Median3 {
 public:
  bool Init(size_t len, int bpp) {
    bpp_ = bpp;
    const size_t n = len + 2 * static_cast<size_t>(bpp);
    return lo_.Allocate(n) && mid_.Allocate(n) && hi_.Allocate(n);
  }
  void Row(const TovRowWindow& w, int t, uint8_t* __restrict out) {
    const ptrdiff_t len = static_cast<ptrdiff_t>(w.RowLength());
    const uint8_t* __restrict r0 = w.Row(0) - bpp_;
    const uint8_t* __restrict r1 = w.Row(1) - bpp_;
    const uint8_t* __restrict r2 = w.Row(2) - bpp_;
    const ptrdiff_t n = len + 2 * bpp_;
    uint8_t* __restrict lo = lo_.data();
    uint8_t* __restrict mid = mid_.data();
    uint8_t* __restrict hi = hi_.data();
    SortColumns(r0, r1, r2, n, lo, mid, hi);
    MediansOfColumns(lo, mid, hi, w.Row(1), bpp_, len, static_cast<uint8_t>(t), out);
  }

 private:
  int bpp_ = 1;
  TovWorkBuffer<uint8_t> lo_, mid_, hi_;
};

// Larger windows: a histogram per channel slides along the row, adding the entering column and
// dropping the leaving one; the median is found by walking from the previous one.
void MedianRowHistogram(const TovRowWindow& w, int n, int bpp, int32_t width, int t, uint8_t* out) {
  const int half = n / 2;
  const int target = n * n / 2;
  for (int c = 0; c < bpp; ++c) {
    std::array<int, 256> hist{};
    int med = 0, below = 0;  // below: window values smaller than med
    auto column = [&](int32_t x, int delta) {
      for (int r = 0; r < n; ++r) {
        const uint8_t v = w.Row(r)[static_cast<ptrdiff_t>(x) * bpp + c];
        hist[v] += delta;
        if (v < med) below += delta;
      }
    };
    for (int dx = -half; dx <= half; ++dx) column(dx, 1);
    for (int32_t x = 0; x < width; ++x) {
      if (x > 0) {
        column(x - 1 - half, -1);
        column(x + half, 1);
      }
      while (below > target) below -= hist[--med];
      while (below + hist[med] <= target) below += hist[med++];
      const size_t i = static_cast<size_t>(x) * bpp + c;
      out[i] = Keep(static_cast<uint8_t>(med), w.Row(half)[static_cast<ptrdiff_t>(i)], t);
    }
  }
}

}  // namespace

int TovMedianFilter(TovProgress* progress, TovImage* image, int n, int32_t thresholdPercent) {
  if (!image || n <= 0 || n % 2 == 0) return TOV_ERR_INVALID;
  const int bpp = TovFilterPixelBytes(image);
  if (bpp == 0) return TOV_ERR_UNSUPPORTED;
  const int t = std::clamp(thresholdPercent, 0, 100) * 255 / 100;

  TovProgressEnd end(progress);
  const TovBandPlan plan = TovPlanBands(image->height, int64_t{image->rowBytes} * n, n / 2);
  TovBandEdges edges;
  if (!edges.Init(image, plan, n / 2)) return TOV_ERR_NOMEMORY;
  return TovRunBands(progress, plan, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    TovRowWindow window;
    Median3 median3;
    if (!window.Init(image, n, bpp, first, last, &edges) || (n == 3 && !median3.Init(window.RowLength(), bpp)))
      return TOV_ERR_NOMEMORY;
    for (int32_t y = first; y < last; ++y) {
      window.Enter(y);
      // The window holds copies of the rows, so the output goes straight into the image.
      uint8_t* out = TovGetRowAddress(image, y);
      if (n == 3) median3.Row(window, t, out);
      else if (n > 1) MedianRowHistogram(window, n, bpp, image->width, t, out);
      window.Advance();
      if (!done(y + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}
