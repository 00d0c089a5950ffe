// The nine filters. Their values come from the profile, where a hand edit can put anything: the
// clamps keep the dialogs' ranges, and a value that would size a kernel, a window or a buffer
// beyond them, or leave a kernel without a usable divisor, is refused (TOV_ERR_INVALID).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "op_support.h"
#include "operations_more.h"
#include "tov/adjust.h"
#include "tov/fill.h"
#include "tov/filter.h"

namespace {

LONG ReadFirst(PCSZ key) {
  LONG v = 0;
  ReadProfileInts(key, 1, &v, nullptr);
  return v;
}

constexpr std::array<int32_t, 9> kEdgeA{-1000, -1414, -1000, 0, 0, 0, 1000, 1414, 1000};
constexpr std::array<int32_t, 9> kEdgeB{-1000, 0, 1000, -1414, 0, 1414, -1000, 0, 1000};
constexpr std::array<int32_t, 9> kSharpenBase{-125, -125, -125, -125, 1000, -125, -125, -125, -125};

// Emboss: the kernel index of the positive and of the negative coefficient by direction.
struct EmbossPair {
  int positive, negative;
};
constexpr std::array<EmbossPair, 8> kEmbossPairs{{{0, 8}, {1, 7}, {2, 6}, {5, 3}, {8, 0}, {7, 1}, {6, 2}, {3, 5}}};

bool FitsInt32(double v) {
  return std::isfinite(v) && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

int OpMosaic(TovProgress* progress, TovImage* image, TovImage**) {
  LONG v = ReadFirst("DlgMosaic");
  if (v < 2 || v > 16) v = 8;
  return TovMosaic(progress, image, v);
}

int OpMedian(TovProgress* progress, TovImage* image, TovImage**) {
  LONG threshold = 0, size = 0;
  ReadProfileInts("DlgMedian", 2, &threshold, &size);
  if (threshold < 0 || size < 0) return orvops::Refuse(progress);
  if (size > 3) size = 3;
  if (threshold > 99) threshold = 50;
  return TovMedianFilter(progress, image, int(2 * size + 3), threshold);
}

// Mode 0 adds the two directions' results, each convolved on its own copy of the image.
int OpEdge(TovProgress* progress, TovImage* image, TovImage**) {
  const LONG mode = ReadFirst("DlgEdge");
  if (mode == 1) return TovConvolve(progress, image, 3, kEdgeA.data(), 1000, 0);
  if (mode == 2) return TovConvolve(progress, image, 3, kEdgeB.data(), 1000, 0);
  if (mode != 0) return orvops::Refuse(progress);
  TovImage* raw = nullptr;
  if (const int rc = TovCopyImage(image, &raw)) return rc;
  const TovImagePtr copy(raw);
  if (const int rc = TovConvolve(progress, image, 3, kEdgeA.data(), 1000, 0)) return rc;
  if (const int rc = TovConvolve(progress, copy.get(), 3, kEdgeB.data(), 1000, 0)) return rc;
  return TovAddImages(progress, image, copy.get());
}

int OpEmboss(TovProgress* progress, TovImage* image, TovImage**) {
  LONG depth = 0, direction = 0;
  ReadProfileInts("DlgEmboss", 2, &depth, &direction);
  if (depth < 1 || depth > 16) depth = 8;
  const EmbossPair pair = direction >= 1 && direction <= 7 ? kEmbossPairs[size_t(direction)] : kEmbossPairs[0];
  std::array<int32_t, 9> kernel{};
  kernel[size_t(pair.positive)] = 1000 * depth;
  kernel[size_t(pair.negative)] = -1000 * depth;
  return TovConvolve(progress, image, 3, kernel.data(), 1000, 128);
}

int OpSharpen(TovProgress* progress, TovImage* image, TovImage**) {
  const int64_t v = ReadFirst("DlgSharpen");
  std::array<int32_t, 9> kernel{};
  for (size_t i = 0; i < kernel.size(); ++i) {
    const int64_t k = v * kSharpenBase[i] * 4 / 100 + (i == 4 ? 1000 : 0);
    if (!FitsInt32(double(k))) return orvops::Refuse(progress);
    kernel[i] = int32_t(k);
  }
  return TovConvolve(progress, image, 3, kernel.data(), 1000, 0);
}

// The value is the size list's entry: 3 x 3 to 9 x 9.
int OpSmoothen(TovProgress* progress, TovImage* image, TovImage**) {
  const LONG v = ReadFirst("DlgSmoothen");
  if (v < 0 || v > 3) return orvops::Refuse(progress);
  const int n = int(2 * v + 3);
  std::array<int32_t, 81> kernel;
  kernel.fill(100);
  return TovConvolve(progress, image, n, kernel.data(), n * n * 100, 0);
}

// A Gaussian 5 x 5 whose height and width follow the strength (1..100 from the dialog); the
// divisor is the coefficients' sum. Outside that range the sum may come to 0, and far outside
// it the coefficients leave 32 bits (or the width becomes 0): such a kernel is refused.
int OpBlur(TovProgress* progress, TovImage* image, TovImage**) {
  const double s = ReadFirst("DlgBlurr");
  const double a = (5000 - 49 * s) / 100, b = (1.5 * s + 30) / 100;
  std::array<int32_t, 25> kernel{};
  int64_t sum = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const double r2 = (i - 2) * (i - 2) + (j - 2) * (j - 2);
      const double weight = a * std::exp(-r2 / (2 * b * b));
      const double c = std::trunc(1000 * weight);
      if (!FitsInt32(c)) return orvops::Refuse(progress);
      kernel[size_t(i * 5 + j)] = int32_t(c);
      sum += kernel[size_t(i * 5 + j)];
    }
  if (sum == 0 || !FitsInt32(double(sum))) return orvops::Refuse(progress);
  return TovConvolve(progress, image, 5, kernel.data(), int32_t(sum), 0);
}

// The range sizes the rows the filter buffers: beyond the dialog's 255 it is refused.
int OpDiffuse(TovProgress* progress, TovImage* image, TovImage**) {
  LONG v = ReadFirst("DlgDiffuse");
  if (v == 0) v = 3;
  if (v < 0 || v > 255) return orvops::Refuse(progress);
  return TovDiffuse(progress, image, v, v);
}

int OpNoise(TovProgress* progress, TovImage* image, TovImage**) {
  LONG v = ReadFirst("DlgNoise");
  if (v == 0) v = 32;
  return TovAddNoise(progress, image, v);
}
