/*
 * Writes pixel values into surface rows stored as 8-bit or 32-bit units. FillRect cuts its
 * rectangle to the surface and to each clip rectangle, then works row by row through FillSpan and
 * records the dirty area. MixSpan does a single row and leaves clipping to its caller.
 */
#include "raster.h"

#include <algorithm>

namespace pm::gpi {

// The mask drops bits that inversion sets above the pixel: 8-bit 0xF0 inverted gives 0x0F. Mixes
// without a case overpaint.
uint32_t MixPixel(LONG mix, uint32_t d, uint32_t s, uint32_t mask) {
  uint32_t r;
  switch (mix) {
    case FM_OR: r = d | s; break;
    case FM_XOR: r = d ^ s; break;
    case FM_LEAVEALONE: r = d; break;
    case FM_AND: r = d & s; break;
    case FM_SUBTRACT: r = d & ~s; break;
    case FM_MASKSRCNOT: r = s & ~d; break;
    case FM_ZERO: r = 0; break;
    case FM_NOTMERGESRC: r = ~(d | s); break;
    case FM_NOTXORSRC: r = ~(d ^ s); break;
    case FM_INVERT: r = ~d; break;
    case FM_MERGESRCNOT: r = s | ~d; break;
    case FM_NOTCOPYSRC: r = ~s; break;
    case FM_MERGENOTSRC: r = d | ~s; break;
    case FM_NOTMASKSRC: r = ~(d & s); break;
    case FM_ONE: r = ~0u; break;
    default: r = s; break;
  }
  return r & mask;
}

namespace {

// The pixel must arrive masked, since the overpaint path stores it directly.
template <class P>
void FillSpan(P* p, int n, LONG mix, uint32_t pixel, uint32_t mask) {
  if (mix == FM_OVERPAINT || mix == FM_DEFAULT) {
    std::fill(p, p + n, P(pixel));
  } else if (mix == FM_XOR) {
    for (int i = 0; i < n; ++i) p[i] = P((p[i] ^ pixel) & mask);
  } else if (mix != FM_LEAVEALONE) {
    for (int i = 0; i < n; ++i) p[i] = P(MixPixel(mix, p[i], pixel, mask));
  }
}

}  // namespace

// Needs x1 no greater than x2, and records no dirty area.
void MixSpan(Surface& s, LONG y, LONG x1, LONG x2, uint32_t pixel, LONG mix) {
  if (!s.Widen()) return;
  const uint32_t mask = s.PixelMask();
  if (s.Bits() == 8)
    FillSpan(s.Row(y) + x1, x2 - x1, mix, pixel & mask, mask);
  else
    FillSpan(reinterpret_cast<uint32_t*>(s.Row(y)) + x1, x2 - x1, mix, pixel & mask, mask);
}

void FillRect(Surface& s, const RECTL& r, const Region& clip, uint32_t pixel, LONG mix) {
  RECTL bounds = RectIntersect(r, RECTL{0, 0, s.Width(), s.Height()});
  if (RectEmpty(bounds) || !s.Widen()) return;
  const uint32_t mask = s.PixelMask();
  pixel &= mask;
  // The clip's rectangles are disjoint, so each pixel is mixed once; a second XOR would undo the
  // first.
  clip.ForEachRect([&](const RECTL& c) {
    RECTL a = RectIntersect(c, bounds);
    if (RectEmpty(a)) return;
    for (LONG y = a.yBottom; y < a.yTop; ++y) {
      if (s.Bits() == 8)
        FillSpan(s.Row(y) + a.xLeft, a.xRight - a.xLeft, mix, pixel, mask);
      else
        FillSpan(reinterpret_cast<uint32_t*>(s.Row(y)) + a.xLeft, a.xRight - a.xLeft, mix, pixel, mask);
    }
    s.AddDirty(a);
  });
}

}  // namespace pm::gpi
