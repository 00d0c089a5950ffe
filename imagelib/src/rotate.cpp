#include <algorithm>
#include <array>
#include <cstring>

#include "bands.h"
#include "tov/image.h"
#include "tov/color.h"
#include "tov/geometry.h"
#include "tov/rotate.h"
#include "work_buffer.h"

namespace {

// int(10000 * cos(0.1 degree * i)), truncated; generated offline so that no libm rounding enters.
constexpr std::array<int32_t, 901> kCosine = {
#include "../tables/cosine.inc"
};
static_assert(kCosine[0] == 10000 && kCosine[450] == 7071 && kCosine[600] == 5000 && kCosine[900] == 0);

int32_t NormalizeAngle(int32_t angle) {
  const int32_t a = angle % 3600;
  return a < 0 ? a + 3600 : a;
}

struct SineCosine {
  int64_t c, s;
};

SineCosine AngleSineCosine(int32_t a) {
  if (a <= 900) return {kCosine[a], kCosine[900 - a]};
  if (a <= 1800) return {-kCosine[1800 - a], kCosine[a - 900]};
  if (a <= 2700) return {-kCosine[a - 1800], -kCosine[2700 - a]};
  return {kCosine[3600 - a], -kCosine[a - 2700]};
}

// Floor and ceiling of n / d for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// The j in [lo, hi) for which 0 <= f0 + d * j < limit, narrowed into lo and hi.
void NarrowSpan(int64_t f0, int64_t d, int64_t limit, int64_t& lo, int64_t& hi) {
  if (d == 0) {
    if (f0 < 0 || f0 >= limit) hi = lo;
    return;
  }
  if (d < 0) {  // the same bounds for g(j) = -f(j): limit - 1 - f is increasing
    f0 = limit - 1 - f0;
    d = -d;
  }
  lo = std::max(lo, CeilDiv(-f0, d));
  hi = std::min(hi, FloorDiv(limit - 1 - f0, d) + 1);
}

// A result of the given size with the source's depth, resolutions, model and palette.
int CreateLike(const TovImage* image, int32_t width, int32_t height, TovImagePtr& out) {
  TovImage* raw = nullptr;
  const int rc =
      TovCreateImage(&raw, width, height, image->bitCount, image->xResolution, image->yResolution, image->model);
  if (rc != TOV_OK) return rc;
  out.reset(raw);
  if (image->model != TOV_MODEL_TRUECOLOR) {
    for (int i = 0; i < 1 << image->bitCount; ++i) {
      TovColor c;
      TovGetPalette(image, i, 1, &c);
      TovSetPalette(raw, i, 1, &c);  // refused for grey, which keeps its ramp
    }
  }
  return TOV_OK;
}

// Source rows handled together by the 8- and 24-bit quarter turns, so that each result row is
// written in runs rather than one pixel per source row.
constexpr int32_t kTurnBand = 64;

template <int Bpp>
int QuarterTurnBytes(TovProgress* progress, const TovImage* image, TovImage* out, bool counterClockwise) {
  const int32_t w = image->width, h = image->height;
  return TovForBands(progress, h, image->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    const uint8_t* rows[kTurnBand];
    for (int32_t y0 = first; y0 < last; y0 += kTurnBand) {
      const int32_t n = std::min(kTurnBand, last - y0);
      for (int32_t k = 0; k < n; ++k) rows[k] = TovGetRowAddress(image, y0 + k);
      for (int32_t x = 0; x < w; ++x) {
        // 900: (x, y) goes to column h - 1 - y of row x; 2700: to column y of row w - 1 - x.
        uint8_t* dst = TovGetRowAddress(out, counterClockwise ? x : w - 1 - x);
        const size_t sx = static_cast<size_t>(x) * Bpp;
        if (counterClockwise) {
          uint8_t* d = dst + static_cast<size_t>(h - 1 - y0) * Bpp;
          for (int32_t k = 0; k < n; ++k, d -= Bpp) std::memcpy(d, rows[k] + sx, Bpp);
        } else {
          uint8_t* d = dst + static_cast<size_t>(y0) * Bpp;
          for (int32_t k = 0; k < n; ++k, d += Bpp) std::memcpy(d, rows[k] + sx, Bpp);
        }
      }
      for (int32_t k = 0; k < n; ++k)
        if (!done(y0 + k + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

int QuarterTurnPacked(TovProgress* progress, const TovImage* image, TovImage* out, bool counterClockwise) {
  const int32_t w = image->width, h = image->height;
  if (image->bitCount == 1) std::memset(TovGetRowAddress(out, 0), 0xFF, static_cast<size_t>(out->pixelBytes));
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = TovGetRowAddress(image, y);
    const int32_t c = counterClockwise ? h - 1 - y : y;  // the result column of this source row
    const auto targetRow = [&](int32_t x) { return TovGetRowAddress(out, counterClockwise ? x : w - 1 - x); };
    if (image->bitCount == 1) {
      const auto clear = static_cast<uint8_t>(~(0x80u >> (c & 7)));
      for (int32_t x0 = 0; x0 < w; x0 += 8) {
        const uint8_t bits = src[x0 >> 3];
        if (bits == 0xFF) continue;  // eight result rows keep their one bits
        const int32_t n = std::min(8, w - x0);
        for (int32_t k = 0; k < n; ++k)
          if (!(bits & (0x80u >> k))) targetRow(x0 + k)[c >> 3] &= clear;
      }
    } else {
      for (int32_t x = 0; x < w; ++x) {
        const unsigned v = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
        targetRow(x)[c >> 1] |= static_cast<uint8_t>((c & 1) ? v : v << 4);
      }
    }
    if (TovReportProgress(progress, static_cast<uint32_t>(y + 1), static_cast<uint32_t>(h))) return TOV_ERR_CANCELLED;
  }
  return TOV_OK;
}

// The general path: each result pixel mapped back into the source in 12-bit fixed point.
struct FreeTurn {
  int64_t cs, sn;
  int64_t left, bottom;
  int32_t width, height;
};

FreeTurn PlanFreeTurn(const TovImage* image, int32_t angle) {
  const SineCosine t = AngleSineCosine(angle);
  const int64_t cs = t.c * 4096 / 10000, sn = t.s * 4096 / 10000;
  const int64_t w = image->width, h = image->height;
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& [x, y] : {std::pair{w, int64_t{0}}, std::pair{int64_t{0}, h}, std::pair{w, h}}) {
    const int64_t xr = x * cs - y * sn, yr = x * sn + y * cs;
    minX = std::min(minX, xr), maxX = std::max(maxX, xr);
    minY = std::min(minY, yr), maxY = std::max(maxY, yr);
  }
  const int64_t left = (minX - 4095) >> 12, right = (maxX + 4095) >> 12;
  const int64_t bottom = (minY - 4095) >> 12, top = (maxY + 4095) >> 12;
  FreeTurn p{cs, sn, left, bottom, 0, 0};
  // Sizes beyond 32 bits are refused by the image creation like any other oversized image.
  p.width = static_cast<int32_t>(std::min<int64_t>(right - left, INT32_MAX));
  p.height = static_cast<int32_t>(std::min<int64_t>(top - bottom, INT32_MAX));
  return p;
}

// Result rows handled together, and the columns of one tile within them: a tile's source
// pixels lie close together, so the slanted walk through the source stays in cache.
constexpr int32_t kFreeBand = 32;
constexpr int32_t kFreeStrip = 256;

// Writes one covered pixel of each depth, or the background of an uncovered one.
template <int Depth>
struct FreePixel {
  static void Copy(uint8_t* dst, int64_t j, const uint8_t* src, int64_t x) {
    if constexpr (Depth == 24) {
      std::memcpy(dst + 3 * j, src + 3 * x, 3);
    } else if constexpr (Depth == 8) {
      dst[j] = src[x];
    } else if constexpr (Depth == 4) {
      const unsigned v = (x & 1) ? src[x >> 1] & 0x0Fu : src[x >> 1] >> 4u;
      dst[j >> 1] |= static_cast<uint8_t>((j & 1) ? v : v << 4);
    } else {
      const auto bit = static_cast<uint8_t>(0x80u >> (j & 7));
      if (src[x >> 3] & (0x80u >> (x & 7))) dst[j >> 3] |= bit;
      else dst[j >> 3] &= static_cast<uint8_t>(~bit);
    }
  }
  // Columns [from, to) of a row get the background; 1-bit rows already hold it.
  static void Background(uint8_t* dst, int64_t from, int64_t to, int index, const uint8_t* colour) {
    if constexpr (Depth == 24) {
      for (int64_t j = from; j < to; ++j) std::memcpy(dst + 3 * j, colour, 3);
    } else if constexpr (Depth == 8) {
      std::memset(dst + from, index, static_cast<size_t>(to - from));
    } else if constexpr (Depth == 4) {
      if (index)
        for (int64_t j = from; j < to; ++j) dst[j >> 1] |= static_cast<uint8_t>((j & 1) ? index : index << 4);
    }
  }
};

template <int Depth>
int TurnFreeRows(TovProgress* progress, const TovImage* image, TovImage* out, const FreeTurn& p, int bgIndex,
                 const uint8_t* bgColour, const int64_t* colCs, const int64_t* colNegSn, const int64_t* rowCs,
                 const int64_t* rowNegSn) {
  using Pixel = FreePixel<Depth>;
  const int32_t nw = out->width, nh = out->height;
  const int64_t limitX = int64_t{image->width} << 12, limitY = int64_t{image->height} << 12;
  const auto srcRowBytes = static_cast<size_t>(image->rowBytes);
  const uint8_t* srcBase = TovGetRowAddress(image, 0);
  return TovForBands(progress, nh, out->rowBytes, [&](int32_t first, int32_t last, const TovRowDone& done) -> int {
    int64_t lo[kFreeBand], hi[kFreeBand], sx0[kFreeBand], sy0[kFreeBand];
    for (int32_t i0 = first; i0 < last; i0 += kFreeBand) {
      const int32_t rows = std::min(kFreeBand, last - i0);
      for (int32_t k = 0; k < rows; ++k) {
        const auto i = static_cast<size_t>(i0 + k);
        // sx = cs * X + sn * Y and sy = cs * Y - sn * X move by cs and -sn from column to column,
        // so the covered columns of a row form one span, found by division rather than per pixel.
        sx0[k] = colCs[0] - rowNegSn[i];
        sy0[k] = rowCs[i] + colNegSn[0];
        lo[k] = 0, hi[k] = nw;
        NarrowSpan(sx0[k], p.cs, limitX, lo[k], hi[k]);
        NarrowSpan(sy0[k], -p.sn, limitY, lo[k], hi[k]);
        lo[k] = std::min<int64_t>(lo[k], nw);  // an empty span may lie anywhere
        hi[k] = std::max(hi[k], lo[k]);
        uint8_t* dst = TovGetRowAddress(out, i0 + k);
        Pixel::Background(dst, 0, lo[k], bgIndex, bgColour);
        Pixel::Background(dst, hi[k], nw, bgIndex, bgColour);
      }
      for (int64_t j0 = 0; j0 < nw; j0 += kFreeStrip) {
        const int64_t j1 = std::min<int64_t>(j0 + kFreeStrip, nw);
        for (int32_t k = 0; k < rows; ++k) {
          const int64_t a = std::max(lo[k], j0), b = std::min(hi[k], j1);
          if (a >= b) continue;
          uint8_t* dst = TovGetRowAddress(out, i0 + k);
          // The tables' values at column a, stepped exactly as the tables step.
          int64_t sx = sx0[k] + p.cs * a, sy = sy0[k] - p.sn * a;
          for (int64_t j = a; j < b; ++j, sx += p.cs, sy -= p.sn)
            Pixel::Copy(dst, j, srcBase + static_cast<size_t>(sy >> 12) * srcRowBytes, sx >> 12);
        }
      }
      for (int32_t k = 0; k < rows; ++k)
        if (!done(i0 + k + 1)) return TOV_ERR_CANCELLED;
    }
    return TOV_OK;
  });
}

int TurnFree(TovProgress* progress, const TovImage* image, TovImage* out, const FreeTurn& p, TovColor background) {
  const int32_t nw = out->width, nh = out->height;
  TovWorkBuffer<int64_t> colCs, colNegSn, rowCs, rowNegSn;
  if (!colCs.Allocate(static_cast<size_t>(nw)) || !colNegSn.Allocate(static_cast<size_t>(nw)) ||
      !rowCs.Allocate(static_cast<size_t>(nh)) || !rowNegSn.Allocate(static_cast<size_t>(nh)))
    return TOV_ERR_NOMEMORY;
  for (int32_t j = 0; j < nw; ++j) {
    const int64_t x = p.left + j;
    colCs[static_cast<size_t>(j)] = p.cs * x;
    colNegSn[static_cast<size_t>(j)] = -p.sn * x;
  }
  for (int32_t i = 0; i < nh; ++i) {
    const int64_t y = p.bottom + i;
    rowCs[static_cast<size_t>(i)] = p.cs * y;
    rowNegSn[static_cast<size_t>(i)] = -p.sn * y;
  }
  const int depth = image->bitCount;
  const int bgIndex = depth == 24 ? 0 : TovNearestColor(background, image->palette, 1 << depth);
  uint8_t bgColour[3];
  std::memcpy(bgColour, &background, 3);
  if (depth == 1 && bgIndex) std::memset(TovGetRowAddress(out, 0), 0xFF, static_cast<size_t>(out->pixelBytes));
  const auto run = [&](auto rows) {
    return rows(progress, image, out, p, bgIndex, bgColour, colCs.data(), colNegSn.data(), rowCs.data(),
                rowNegSn.data());
  };
  switch (depth) {
    case 24: return run(TurnFreeRows<24>);
    case 8: return run(TurnFreeRows<8>);
    case 4: return run(TurnFreeRows<4>);
    default: return run(TurnFreeRows<1>);
  }
}

}  // namespace

int TovRotateImage(TovProgress* progress, const TovImage* image, TovImage** result, int32_t angle,
                   TovColor background) {
  if (!result) return TOV_ERR_INVALID;
  *result = nullptr;
  if (!image) return TOV_ERR_INVALID;
  TovProgressEnd end(progress);
  const int32_t a = NormalizeAngle(angle);
  TovImagePtr out;
  int rc;
  if (a == 900 || a == 2700) {
    rc = CreateLike(image, image->height, image->width, out);
    if (rc != TOV_OK) return rc;
    const bool ccw = a == 900;
    switch (image->bitCount) {
      case 24: rc = QuarterTurnBytes<3>(progress, image, out.get(), ccw); break;
      case 8: rc = QuarterTurnBytes<1>(progress, image, out.get(), ccw); break;
      default: rc = QuarterTurnPacked(progress, image, out.get(), ccw); break;
    }
  } else if (a == 1800) {
    rc = CreateLike(image, image->width, image->height, out);
    if (rc != TOV_OK) return rc;
    std::memcpy(TovGetRowAddress(out.get(), 0), TovGetRowAddress(image, 0), static_cast<size_t>(image->pixelBytes));
    TovFlipImage(nullptr, out.get());
    end.dismiss();  // the mirror makes the closing call
    rc = TovMirrorImage(progress, out.get());
  } else {
    const FreeTurn plan = PlanFreeTurn(image, a);
    rc = CreateLike(image, plan.width, plan.height, out);
    if (rc != TOV_OK) return rc;
    rc = TurnFree(progress, image, out.get(), plan, background);
  }
  if (rc != TOV_OK) return rc;
  *result = out.release();
  return TOV_OK;
}
