// GpiBitBlt, GpiWCBitBlt, GpiDrawBits, WinDrawBitmap and WinDrawPointer over the blit engine.
#include <algorithm>
#include <mutex>
#include <new>

#include "bitmap.h"
#include "blit.h"
#include "core/error.h"
#include "draw.h"
#include "gstate.h"
#include "palette.h"
#include "pm/pmwin.h"
#include "raster.h"
#include "win/input.h"
#include "win/paint.h"

namespace pm::gpi {
namespace {

using core::SetError;

// The target pixel for a colour on dst's surface; hint is the source index, preferred when a
// realised palette holds the colour at that index.
uint32_t TargetPixel(PresSpace* dst, bool dstMono, uint32_t backRgb, uint32_t rgb, size_t hint) {
  // The top byte is dropped first, so the comparisons below with backRgb and with realised palette
  // entries see 24-bit colours alone.
  rgb &= 0xffffff;
  if (dstMono) return rgb == backRgb ? 0 : 1;
  Surface& s = *dst->surface;
  if (s.Bits() == 32) return rgb;
  Palette* pal = SelectedPalette(dst);
  // Realised slots apply on the screen surface only; on other 8-bit surfaces the colour goes
  // straight to MapRGB.
  if (pal && &s == &win::ScreenSurface() && IsRealized(pal)) {
    // Trying the source's own index first keeps equal colours apart: if entries 3 and 7 hold the
    // same RGB, source index 7 gets slots[7], where the search below would stop at 3.
    if (hint < pal->entries.size() && pal->RealizedRgb(hint) == rgb) return pal->slots[hint];
    for (size_t k = 0; k < pal->entries.size(); ++k)
      if (pal->RealizedRgb(k) == rgb) return pal->slots[k];
  }
  return s.MapRGB(rgb);
}

// How source pels become target pels, and the pattern, for a blit onto dst (surface locks held).
void Prepare(BlitJob& j, PresSpace* dst, const Surface* src, bool srcMono, LONG fore, LONG back) {
  Bitmap* dbm = SelectedBitmap(dst);
  j.dstMono = dbm && dbm->Mono();
  uint32_t fgRgb = 0, bgRgb = 0xffffff;
  // A foreground that does not resolve falls back to the default colour, and so does the
  // background below; the blit still goes ahead.
  if (!ResolveRGB(dst, fore, false, &fgRgb)) ResolveRGB(dst, CLR_DEFAULT, false, &fgRgb);
  if (!ResolveRGB(dst, back, true, &bgRgb)) ResolveRGB(dst, CLR_DEFAULT, true, &bgRgb);
  // The colour that gives 0 on a 1-bit target is the background of the target PS, which may differ
  // from the back argument (WinDrawBitmap passes its own). The argument's colour stands in only if
  // the PS colour does not resolve.
  uint32_t dstBack = bgRgb;
  ResolveRGB(dst, dst->backColor, true, &dstBack);
  j.backRgb = dstBack;
  j.srcMono = srcMono;
  // Only 8-bit sources go through the table. Blit converts 24-bit and 32-bit pels one by one,
  // comparing them with backRgb on a 1-bit target.
  if (src && src->Bits() == 8) {
    if (srcMono) {
      uint32_t fgPx, bgPx;
      // The hint 256 lies beyond the indexes of an 8-bit source: these are attribute colours with
      // no source index to prefer.
      if (!ResolvePixel(dst, fore, false, &fgPx)) fgPx = TargetPixel(dst, j.dstMono, dstBack, fgRgb, 256);
      if (!ResolvePixel(dst, back, true, &bgPx)) bgPx = TargetPixel(dst, j.dstMono, dstBack, bgRgb, 256);
      // On a 1-bit target a 1-bit source keeps its bits, whatever the two colours are; even equal
      // colours do not merge them.
      if (j.dstMono) fgPx = 1, bgPx = 0;
      j.lut.fill(bgPx);
      j.lut[1] = fgPx;
    } else {
      const auto& pal = src->Palette();
      for (size_t v = 0; v < 256; ++v) j.lut[v] = TargetPixel(dst, j.dstMono, dstBack, pal[v], v);
    }
    j.lutIdentity = !srcMono && !j.dstMono && dst->surface->Bits() == 8;
    // Identity must hold for all 256 entries, as Blit then copies whole rows without looking at
    // the table.
    for (size_t v = 0; v < 256 && j.lutIdentity; ++v) j.lutIdentity = j.lut[v] == v;
    if (!srcMono && !j.dstMono && dst->surface->Bits() == 8 && !j.lutIdentity) {
      // Looks for a table that only adds a constant. A 16-colour source mapped to 32..47 gives c =
      // 32 and n = 16; 32 + 15 fits in a byte and each entry is v + 32, so lutOffset becomes 32.
      // Entries from n up are not tested, so srcTableSize must cover each index the source holds.
      const int n = std::clamp(j.srcTableSize, 1, 256), c = int(j.lut[0]);
      // The sum must stay within a byte because OffsetRow8 adds eight pels in one 64-bit word,
      // where a carry would run into the next pel.
      bool offset = c + n - 1 <= 255;
      for (int v = 0; v < n && offset; ++v) offset = int(j.lut[size_t(v)]) == v + c;
      if (offset) j.lutOffset = c;
    }
  }
  GpiState& g = GS(dst);
  ResolvePixel(dst, dst->color, false, &j.patFg);
  ResolvePixel(dst, dst->backColor, true, &j.patBg);
  j.pattern = PatternBits(g.pattern);
  // The pattern is anchored in device coordinates, at the PS origin plus the reference point, so
  // neighbouring blits continue the same 8 by 8 tiling.
  j.patX = dst->origin.x + g.patternRef.x;
  j.patY = dst->origin.y + g.patternRef.y;
}

RECTL InclusiveRect(POINTL a, POINTL b) {
  // The corners may come in either order, and adding 1 makes the result half-open: (10,5) and
  // (3,9) give x 3..11 and y 5..10, which is 8 by 5 pels.
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

bool CheckBlitArgs(LONG lCount, const POINTL* pts, LONG rop, ULONG bbo, LONG minCount) {
  if (lCount < minCount || lCount > 4 || !pts) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return false;
  }
  if (rop < 0 || rop > 255) {
    SetError(PMERR_INV_BITBLT_MIX);
    return false;
  }
  // The low two bits choose how a shrink treats dropped pels, and 3 is none of the modes. Higher
  // bits are ignored.
  if ((bbo & 3) == 3) {
    SetError(PMERR_INV_BITBLT_STYLE);
    return false;
  }
  // GpiBitBlt accepts two points for operations without a source, so a source operation that lacks
  // its third point is caught here.
  if (RopUsesSource(uint8_t(rop)) && lCount < 3) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return false;
  }
  return true;
}

// Blits src (pixels of a surface) onto the PS dst; srcRect in source pixels, dstRect device.
LONG BlitOnto(PresSpace* dst, const Surface* src, bool srcMono, RECTL srcRect, RECTL dstRect, uint8_t rop, ULONG bbo,
              LONG fore, LONG back, bool halftone, int srcTableSize = 256) {
  // Bounds are gathered before the display test, so drawing with display off still counts towards
  // them.
  AccumulateBounds(dst, dstRect);
  if (!GS(dst).display || !dst->surface) return GPI_OK;
  Region scratch;
  const Region& clip = EffectiveClip(dst, scratch);
  // Two surfaces are locked together by std::lock, which cannot deadlock whatever order another
  // thread takes them in. A blit within one surface locks once, since a std::mutex may not be
  // locked twice by its owner.
  std::unique_lock<std::mutex> l1(dst->surface->Lock(), std::defer_lock), l2;
  if (src && src != dst->surface) {
    l2 = std::unique_lock<std::mutex>(const_cast<Surface*>(src)->Lock(), std::defer_lock);
    std::lock(l1, l2);
  } else {
    l1.lock();
  }
  BlitJob j;
  j.dst = dst->surface;
  j.clip = &clip;
  j.dstRect = dstRect;
  j.src = src;
  j.srcRect = srcRect;
  j.rop = rop;
  j.halftone = halftone;
  // Combining dropped pels is for 1-bit sources only; other sources lose them whatever the option
  // says.
  j.reduce = srcMono && (bbo & 3) != BBO_IGNORE;
  j.reduceAnd = (bbo & 3) == BBO_AND;
  j.srcTableSize = srcTableSize;
  // Runs under the locks, because it reads the palette and format of both surfaces.
  Prepare(j, dst, src, srcMono, fore, back);
  Blit(j);
  return GPI_OK;
}

// Target and source rectangles from 2, 3 or 4 points: target corners inclusive, source corners
// exclusive (3 points: the source lower left, sized as the target).
void BlitRects(PresSpace* dst, const POINTL* pts, LONG lCount, POINTL srcOrigin, RECTL* t, RECTL* s) {
  *t = InclusiveRect(ToDev(dst, pts[0]), ToDev(dst, pts[1]));
  // Source points are shifted by the origin but not passed through ToDev. With four points, target
  // corners (0,0) and (9,9) cover 10 pels, so source corners (0,0) and (10,10) make an unscaled
  // copy. With three, the source takes the target's device size and never stretches.
  if (lCount >= 4) {
    *s = RECTL{std::min(pts[2].x, pts[3].x) + srcOrigin.x, std::min(pts[2].y, pts[3].y) + srcOrigin.y,
               std::max(pts[2].x, pts[3].x) + srcOrigin.x, std::max(pts[2].y, pts[3].y) + srcOrigin.y};
  } else if (lCount == 3) {
    *s = RECTL{pts[2].x + srcOrigin.x, pts[2].y + srcOrigin.y, pts[2].x + srcOrigin.x + (t->xRight - t->xLeft),
               pts[2].y + srcOrigin.y + (t->yTop - t->yBottom)};
  } else {
    *s = RECTL{0, 0, 0, 0};
  }
}

}  // namespace
}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                                    ULONG flOptions) {
  if (!CheckBlitArgs(lCount, aptlPoints, lRop, flOptions, 2)) return GPI_ERROR;
  std::lock_guard g(GpiLock());
  PresSpace* dst = UsePS(hpsTarget);
  if (!dst) return GPI_ERROR;
  const bool useSrc = RopUsesSource(uint8_t(lRop));
  PresSpace* src = nullptr;
  // The source handle is looked up only if the operation reads a source, so a pattern fill may
  // pass any value there.
  if (useSrc && !(src = UsePS(hpsSource))) return GPI_ERROR;
  RECTL t, s;
  BlitRects(dst, aptlPoints, lCount, src ? src->origin : POINTL{0, 0}, &t, &s);
  const Surface* ss = nullptr;
  bool mono = false;
  int tableSize = 256;
  if (useSrc) {
    if (!src->surface) {
      // Without a surface, a window or cached source counts as having nothing to copy and
      // succeeds; any other PS lacks a selected bitmap, which is an error.
      if (!src->hwnd && !src->cached) {
        SetError(PMERR_BITMAP_NOT_SELECTED);
        return GPI_ERROR;
      }
      return GPI_OK;
    }
    ss = src->surface;
    Bitmap* sbm = SelectedBitmap(src);
    mono = sbm && sbm->Mono();
    if (sbm && sbm->tableSize > 0) tableSize = sbm->tableSize;
  }
  return BlitOnto(dst, ss, mono, s, t, uint8_t(lRop), flOptions, dst->color, dst->backColor, false, tableSize);
}

PM_EXTERN_C LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints,
                                      LONG lRop, ULONG flOptions) {
  if (!CheckBlitArgs(lCount, aptlPoints, lRop, flOptions, 3)) return GPI_ERROR;
  std::lock_guard g(GpiLock());
  PresSpace* dst = UsePS(hpsTarget);
  if (!dst) return GPI_ERROR;
  Bitmap* bm = FindBitmap(hbmSource);
  if (!bm) {
    SetError(PMERR_INV_HBITMAP);
    return GPI_ERROR;
  }
  RECTL t, s;
  BlitRects(dst, aptlPoints, lCount, POINTL{0, 0}, &t, &s);
  return BlitOnto(dst, &bm->surface, bm->Mono(), s, t, uint8_t(lRop), flOptions, dst->color, dst->backColor, false,
                  bm->tableSize > 0 ? bm->tableSize : 256);
}

PM_EXTERN_C LONG APIENTRY GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount,
                                      const POINTL* aptlPoints, LONG lRop, ULONG flOptions) {
  if (!CheckBlitArgs(lCount, aptlPoints, lRop, flOptions, 3)) return GPI_ERROR;
  BitsFormat f;
  if (!pBits || !ParseBitsFormat(pbmiInfoTable, true, &f)) {
    // ParseBitsFormat sets its own error, so only the null bits pointer needs one here.
    if (!pBits) SetError(PMERR_INV_INFO_TABLE);
    return GPI_ERROR;
  }
  if (f.cx <= 0 || f.cy <= 0) {
    SetError(PMERR_INV_BITMAP_DIMENSION);
    return GPI_ERROR;
  }
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hps);
  if (!ps) return GPI_ERROR;
  // The bits become a bitmap of their own depth for the transfer.
  Bitmap tmp;
  tmp.bitCount = USHORT(f.bits);
  try {
    tmp.surface.Create(f.cx, f.cy, f.bits == 24 ? 32 : 8);
    // Keeps results of raster operations within the index range: 4 bits give the mask 15.
    if (f.bits < 8) tmp.surface.SetPixelMask((1u << f.bits) - 1);
  } catch (const std::exception&) {  // bad_alloc or length_error: too large
    SetError(PMERR_HEAP_OUT_OF_MEMORY);
    return GPI_ERROR;
  }
  if (f.bits <= 8) tmp.tableSize = 1 << f.bits;
  uint32_t back = 0xffffff;
  ResolveRGB(ps, ps->backColor, true, &back);
  WriteBits(tmp, f, static_cast<const uint8_t*>(pBits), 0, f.cy, back);
  RECTL t, s;
  BlitRects(ps, aptlPoints, lCount, POINTL{0, 0}, &t, &s);
  return BlitOnto(ps, &tmp.surface, tmp.Mono(), s, t, uint8_t(lRop), flOptions, ps->color, ps->backColor, false);
}

PM_EXTERN_C BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                                        LONG clrFore, LONG clrBack, ULONG fl) {
  if (!pptlDst) return FALSE;
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hpsDst);
  if (!ps) return FALSE;
  Bitmap* bm = FindBitmap(hbm);
  if (!bm) {
    SetError(PMERR_INV_HBITMAP);
    return FALSE;
  }
  RECTL s = pwrcSrc ? *pwrcSrc : RECTL{0, 0, bm->surface.Width(), bm->surface.Height()};
  if (RectEmpty(s)) return TRUE;
  RECTL t;
  // With DBM_STRETCH the pointer is read as a whole RECTL, so the caller must supply four values.
  // Its upper corner is exclusive, hence no 1 is added as in InclusiveRect.
  if (fl & DBM_STRETCH) {
    const RECTL* r = reinterpret_cast<const RECTL*>(pptlDst);
    POINTL a = ToDev(ps, POINTL{r->xLeft, r->yBottom}), b = ToDev(ps, POINTL{r->xRight, r->yTop});
    t = RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  } else {
    POINTL a = ToDev(ps, *pptlDst);
    // Only the corner is transformed; the size stays that of the source in pels, so this form
    // never scales.
    t = RECTL{a.x, a.y, a.x + (s.xRight - s.xLeft), a.y + (s.yTop - s.yBottom)};
  }
  if (RectEmpty(t)) return TRUE;
  const LONG fore = (fl & DBM_IMAGEATTRS) ? ps->color : clrFore, back = (fl & DBM_IMAGEATTRS) ? ps->backColor : clrBack;
  const uint8_t rop = (fl & DBM_INVERT) ? uint8_t(ROP_NOTSRCCOPY) : uint8_t(ROP_SRCCOPY);
  return BlitOnto(ps, &bm->surface, bm->Mono(), s, t, rop, BBO_IGNORE, fore, back, fl & DBM_HALFTONE,
                  bm->tableSize > 0 ? bm->tableSize : 256) == GPI_OK;
}

PM_EXTERN_C BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
  const pm::win::PointerImage* img = pm::win::FindPointer(hptr);
  if (!img) {
    SetError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  // The pointer as 0xAARRGGBB pels, bottom row first.
  const LONG cx = img->cx, cy = img->cy;
  const std::vector<uint32_t>& argb = img->argb;
  // The loop below indexes argb by cx and cy without further checks, so a short image is refused
  // here.
  if (argb.size() < size_t(cx) * size_t(cy)) return FALSE;
  // DP_MINI takes every second pel of every second row: a 32 by 32 image draws as 16 by 16.
  const int step = (fs & DP_MINI) ? 2 : 1;
  std::lock_guard g(GpiLock());
  PresSpace* ps = UsePS(hps);
  if (!ps) return FALSE;
  POINTL o = ToDev(ps, POINTL{x, y});
  AccumulateBounds(ps, RECTL{o.x, o.y, o.x + cx / step, o.y + cy / step});
  if (!GS(ps).display || !ps->surface) return TRUE;
  Region scratch;
  const Region& clip = EffectiveClip(ps, scratch);
  Surface& s = *ps->surface;
  std::lock_guard lk(s.Lock());
  for (LONG py = 0; py * step < cy; ++py)
    for (LONG px = 0; px * step < cx; ++px) {
      uint32_t v = argb[size_t(py * step) * size_t(cx) + size_t(px * step)];
      const bool inverts = pm::win::InvertsPel(v);
      // A pel with zero alpha is skipped unless it is one that inverts the target.
      if (!(v >> 24) && !inverts) continue;
      LONG dx = o.x + px, dy = o.y + py;
      if ((fs & DP_HALFTONED) && ((dx + dy) & 1)) continue;
      // The surface limits are tested besides the clip, since MixSpan writes straight into row dy.
      if (dx < 0 || dy < 0 || dx >= s.Width() || dy >= s.Height() || !clip.Contains(dx, dy)) continue;
      if (inverts || (fs & DP_INVERTED)) {
        // XOR with the full pixel mask flips each bit in use: on a 4-bit surface 5 becomes 10, and
        // drawing again restores it.
        pm::gpi::MixSpan(s, dy, dx, dx + 1, s.PixelMask(), FM_XOR);
      } else {
        // Alpha only decides whether a pel is drawn; there is no blending, so 0x80FF0000 paints
        // full red.
        pm::gpi::MixSpan(s, dy, dx, dx + 1, PixelOfRGB(ps, v & 0xffffff), FM_OVERPAINT);
      }
    }
  s.AddDirty(RectIntersect(RECTL{o.x, o.y, o.x + cx / step, o.y + cy / step}, RECTL{0, 0, s.Width(), s.Height()}));
  return TRUE;
}
