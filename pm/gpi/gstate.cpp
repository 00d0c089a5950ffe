/*
 * Gives drawing code the coordinates, clipping, colours and bounds of a presentation space. The
 * state behind them is created on first use through GS, while most readers test for it and treat
 * its absence as defaults. A colour goes through ResolveRGB, which picks the palette or the colour
 * table, and then becomes a pixel either from a realized palette's slots or through PixelOfRGB.
 * Bounds travel the other way, from device rectangles back through FromDev.
 */
#include "gstate.h"

#include <algorithm>

#include "bitmap.h"
#include "palette.h"
#include "win/paint.h"

namespace pm::gpi {

GpiState& GS(PresSpace* ps) {
  if (!ps->gs) ps->gs = std::make_shared<GpiState>();
  return *ps->gs;
}

const MATRIXLF& ViewMatrix(PresSpace* ps) { return GS(ps).view; }

POINTL ToDev(PresSpace* ps, POINTL p) {
  if (ps->gs && !ps->gs->identityView) {
    const MATRIXLF& m = ps->gs->view;
    // The products are 64-bit so they cannot overflow, and 32768 rounds to nearest: a scale of 1.5
    // (98304) on x = 3 gives 4.5, which becomes 5.
    int64_t x = (int64_t(m.fxM11) * p.x + int64_t(m.fxM21) * p.y + 32768) >> 16;
    int64_t y = (int64_t(m.fxM12) * p.x + int64_t(m.fxM22) * p.y + 32768) >> 16;
    // The limit of 2^28 leaves room to add the origin in 32 bits.
    p = POINTL{LONG(std::clamp<int64_t>(x + m.lM31, -(1 << 28), 1 << 28)),
               LONG(std::clamp<int64_t>(y + m.lM32, -(1 << 28), 1 << 28))};
  }
  return POINTL{p.x + ps->origin.x, p.y + ps->origin.y};
}

POINTL FromDev(PresSpace* ps, POINTL d) {
  POINTL p{d.x - ps->origin.x, d.y - ps->origin.y};
  if (ps->gs && !ps->gs->identityView) {
    const MATRIXLF& m = ps->gs->view;
    double a = m.fxM11 / 65536.0, b = m.fxM12 / 65536.0, c = m.fxM21 / 65536.0, e = m.fxM22 / 65536.0;
    double det = a * e - b * c;
    // A matrix that cannot be inverted leaves the point with only the origin removed.
    if (det != 0) {
      double x = p.x - m.lM31, y = p.y - m.lM32;
      p = POINTL{LONG((e * x - c * y) / det), LONG((a * y - b * x) / det)};
    }
  }
  return p;
}

bool HasGpiClip(PresSpace* ps) { return ps->gs && (ps->gs->hasClip || ps->gs->hasClipPath); }

void ApplyGpiClip(PresSpace* ps, Region& clip) {
  GpiState& g = GS(ps);
  if (g.hasClip) {
    // A copy is shifted, because the stored region is relative to the origin and must stay so.
    Region c = g.clip;
    c.Offset(ps->origin.x, ps->origin.y);
    clip &= c;
  }
  if (g.hasClipPath) {
    Region c = g.clipPath;
    c.Offset(ps->origin.x, ps->origin.y);
    clip &= c;
  }
}

Bitmap* SelectedBitmap(PresSpace* ps) { return ps->gs && ps->gs->hbm ? FindBitmap(ps->gs->hbm) : nullptr; }
Palette* SelectedPalette(PresSpace* ps) { return ps->gs && ps->gs->hpal ? FindPalette(ps->gs->hpal) : nullptr; }

bool ResolveRGB(PresSpace* ps, LONG color, bool background, uint32_t* rgb) {
  Palette* pal = SelectedPalette(ps);
  if (pal && color >= 0 && !ps->colors.rgbMode) {
    // An index past the palette's end fails; negative values and RGB mode go to the colour table
    // instead.
    if (size_t(color) >= pal->entries.size()) return false;
    *rgb = pal->Rgb(size_t(color));
    return true;
  }
  return ps->colors.Resolve(color, background, rgb);
}

uint32_t PixelOfRGB(PresSpace* ps, uint32_t rgb) {
  if (!ps->surface) return 0;
  if (Bitmap* bm = SelectedBitmap(ps); bm && bm->Mono()) {
    uint32_t back = 0;
    ResolveRGB(ps, ps->backColor, true, &back);
    return (rgb & 0xffffff) == back ? 0 : 1;
  }
  return ps->surface->MapRGB(rgb);
}

bool ResolvePixel(PresSpace* ps, LONG color, bool background, uint32_t* pixel) {
  uint32_t rgb;
  if (!ResolveRGB(ps, color, background, &rgb)) return false;
  Palette* pal = SelectedPalette(ps);
  // Indexing the slots relies on ResolveRGB having just checked the index against the palette's
  // entries.
  if (pal && color >= 0 && !ps->colors.rgbMode && ps->surface == &win::ScreenSurface() && IsRealized(pal)) {
    *pixel = pal->slots[size_t(color)];
    return true;
  }
  *pixel = PixelOfRGB(ps, rgb);
  return true;
}

LONG ColorIndexOf(PresSpace* ps, uint32_t rgb) {
  if (ps->colors.rgbMode) return LONG(rgb & 0xffffff);
  auto dist = [&](uint32_t c) {
    long dr = long((c >> 16) & 255) - long((rgb >> 16) & 255), dg = long((c >> 8) & 255) - long((rgb >> 8) & 255),
         db = long(c & 255) - long(rgb & 255);
    return dr * dr + dg * dg + db * db;
  };
  LONG best = 0;
  long bestD = -1;
  auto consider = [&](LONG i, uint32_t c) {
    long d = dist(c);
    // On a tie the lowest index wins; -1 means nothing has been considered yet.
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  };
  if (Palette* pal = SelectedPalette(ps)) {
    for (size_t i = 0; i < pal->entries.size(); ++i) consider(LONG(i), pal->Rgb(i));
    return best;
  }
  size_t n = ps->colors.entries.empty() ? 16 : ps->colors.entries.size();
  for (size_t i = 0; i < n; ++i)
    consider(LONG(i), ps->colors.entries.empty() ? DefaultColorRGB(LONG(i)) : ps->colors.entries[i]);
  return best;
}

void AccumulateBounds(PresSpace* ps, const RECTL& d) {
  if (!ps->gs || !ps->gs->boundary || RectEmpty(d)) return;
  GpiState& g = *ps->gs;
  // The rectangle is half-open and the bounds are inclusive, hence the - 1. The corners are sorted
  // afterwards, as the view may mirror an axis.
  POINTL a = FromDev(ps, POINTL{d.xLeft, d.yBottom}), b = FromDev(ps, POINTL{d.xRight - 1, d.yTop - 1});
  RECTL r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (!g.hasBounds) {
    g.bounds = r;
    g.hasBounds = true;
    return;
  }
  g.bounds.xLeft = std::min(g.bounds.xLeft, r.xLeft);
  g.bounds.yBottom = std::min(g.bounds.yBottom, r.yBottom);
  g.bounds.xRight = std::max(g.bounds.xRight, r.xRight);
  g.bounds.yTop = std::max(g.bounds.yTop, r.yTop);
}

}  // namespace pm::gpi
