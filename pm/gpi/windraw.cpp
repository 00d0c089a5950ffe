// The window system's drawing helpers: WinDrawBorder, WinInvertRect and WinDrawText.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/error.h"
#include "draw.h"
#include "font.h"
#include "gstate.h"
#include "pm/pmwin.h"

namespace pm::gpi {
namespace {

using core::SetError;

// Fills device rectangles (half-open) with a paint, through the PS's clip.
void FillRects(PresSpace* ps, const std::vector<RECTL>& rects, const Paint& p) {
  // Bounds are gathered before the display test, so they grow even when nothing is painted. The
  // caller holds the surface lock, which is not taken here.
  for (const RECTL& r : rects) AccumulateBounds(ps, r);
  if (!GS(ps).display || !ps->surface) return;
  Region scratch;
  const Region& clip = EffectiveClip(ps, scratch);
  Spanner sp(*ps->surface, clip, p);
  for (const RECTL& r : rects) SpanRect(sp, r);
}

// Sorts the corners after the transform: in a view that mirrors y, the bottom edge would otherwise
// end up above the top and the rectangle would count as empty.
RECTL DevRect(PresSpace* ps, const RECTL& r) {
  POINTL a = ToDev(ps, POINTL{r.xLeft, r.yBottom}), b = ToDev(ps, POINTL{r.xRight, r.yTop});
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace
}  // namespace pm::gpi

using namespace pm::gpi;
using pm::core::SetError;

PM_EXTERN_C BOOL APIENTRY WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack,
                                        ULONG flCmd) {
  if (!prcl || cx < 0 || cy < 0) {
    SetError(PMERR_INV_RECT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    const RECTL r = DevRect(ps, *prcl);
    if (RectEmpty(r)) return TRUE;
    // The cap is half the size, rounded up: a rectangle 5 wide with cx = 10 gets w = 3. The widths
    // are device pels and do not go through the view.
    const LONG w = std::min(cx, (r.xRight - r.xLeft + 1) / 2), h = std::min(cy, (r.yTop - r.yBottom + 1) / 2);
    const LONG fore = (flCmd & DB_AREAATTRS) ? ps->color : clrFore, back = (flCmd & DB_AREAATTRS) ? ps->backColor : clrBack;
    if (!ps->surface) return TRUE;
    std::lock_guard lk(ps->surface->Lock());
    Paint p;
    if (!ResolvePixel(ps, fore, false, &p.fg) || !ResolvePixel(ps, back, true, &p.bg)) {
      SetError(PMERR_INV_COLOR_ATTR);
      return FALSE;
    }
    p.pattern = PatternBits(GS(ps).pattern);
    // The pattern is anchored to the PS origin and its reference point, not to the rectangle, so
    // neighbouring fills join without a seam.
    p.patX = ps->origin.x + GS(ps).patternRef.x;
    p.patY = ps->origin.y + GS(ps).patternRef.y;
    switch (flCmd & DB_ROP) {
      case DB_PATINVERT: p.mix = FM_XOR; break;
      case DB_DESTINVERT:
        p.mix = FM_INVERT;
        // Without a pattern the fill is solid, so the inversion reaches every pel.
        p.pattern = nullptr;
        break;
      case DB_AREAMIXMODE:
        p.mix = ps->mix;
        p.backMix = ps->backMix;
        break;
      default: p.mix = FM_OVERPAINT; break;
    }
    // Four strips that do not overlap, so a mix such as XOR touches each pel once.
    std::vector<RECTL> border;
    if (w > 0 || h > 0) {
      border.push_back(RECTL{r.xLeft, r.yBottom, r.xLeft + w, r.yTop});
      border.push_back(RECTL{r.xRight - w, r.yBottom, r.xRight, r.yTop});
      border.push_back(RECTL{r.xLeft + w, r.yBottom, r.xRight - w, r.yBottom + h});
      border.push_back(RECTL{r.xLeft + w, r.yTop - h, r.xRight - w, r.yTop});
      std::erase_if(border, [](const RECTL& b) { return RectEmpty(b); });
      // In a rectangle 5 wide with w = 3, the left strip covers columns 0 to 2 and the right one 2
      // to 4. Column 2 would be mixed twice, so one rectangle replaces the strips.
      if (w * 2 >= r.xRight - r.xLeft || h * 2 >= r.yTop - r.yBottom) border = {r};  // all border
    }
    FillRects(ps, border, p);
    if (flCmd & DB_INTERIOR) {
      RECTL in{r.xLeft + w, r.yBottom + h, r.xRight - w, r.yTop - h};
      Paint ip = p;
      ip.fg = p.bg;
      // The interior takes the background colour as its foreground. A plain copy makes it solid,
      // while the other operations keep the pattern and mix set above.
      if ((flCmd & DB_ROP) == DB_PATCOPY) ip.pattern = nullptr;
      if (!RectEmpty(in)) FillRects(ps, {in}, ip);
    }
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C BOOL APIENTRY WinInvertRect(HPS hps, const RECTL* prcl) {
  if (!prcl) {
    SetError(PMERR_INV_RECT);
    return FALSE;
  }
  return WithGpi(hps, [&](PresSpace* ps) -> BOOL {
    const RECTL r = DevRect(ps, *prcl);
    if (RectEmpty(r) || !ps->surface) return TRUE;
    std::lock_guard lk(ps->surface->Lock());
    Paint p;
    // Inverting the same rectangle a second time brings the old pels back, so callers can use this
    // for a temporary highlight.
    p.mix = FM_INVERT;
    FillRects(ps, {r}, p);
    return TRUE;
  }, FALSE);
}

PM_EXTERN_C LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                                      ULONG flCmd) {
  if (!prcl || (cchText > 0 && !lpchText)) {
    SetError(PMERR_INV_LENGTH_OR_COUNT);
    return 0;
  }
  // A negative count means the text ends at its zero byte; null text counts as empty.
  const size_t total = !lpchText ? 0 : cchText < 0 ? std::strlen(lpchText) : size_t(cchText);
  return WithGpi(hps, [&](PresSpace* ps) -> LONG {
    const LONG fore = (flCmd & DT_TEXTATTRS) ? ps->color : clrFore;
    const LONG back = (flCmd & DT_TEXTATTRS) ? ps->backColor : clrBack;
    uint32_t foreRgb = 0, backRgb = 0xffffff;
    if (!ResolveRGB(ps, fore, false, &foreRgb) || !ResolveRGB(ps, back, true, &backRgb)) {
      SetError(PMERR_INV_COLOR_ATTR);
      return 0;
    }
    const RECTL box = *prcl;
    // One line: up to a line end; with word breaks only the whole words that fit.
    size_t end = 0;
    while (end < total && lpchText[end] != '\r' && lpchText[end] != '\n') ++end;
    // The shown text: mnemonic markers removed, the marked character remembered.
    auto shown = [&](size_t n, std::string* out, long* mnemonic) {
      out->clear();
      *mnemonic = -1;
      for (size_t i = 0; i < n; ++i) {
        // Every marker with a character after it is dropped, but only the first sets the mnemonic:
        // "Sa~ve" shows "Save" with index 2. A marker at the very end stays as text.
        if ((flCmd & DT_MNEMONIC) && lpchText[i] == '~' && i + 1 < n) {
          if (*mnemonic < 0) *mnemonic = long(out->size());
          continue;
        }
        out->push_back(lpchText[i]);
      }
    };
    std::string text;
    long mnemonic = -1;
    size_t used = end;
    if (flCmd & DT_WORDBREAK) {
      const LONG width = box.xRight - box.xLeft;
      size_t fit = 0, i = 0;
      // Each pass adds the blanks and the next word, then measures the line from its start. The
      // first word is taken even if it is too wide; otherwise the result could be 0 and a caller's
      // loop would never advance. If "one two three" has room for two words, fit is 7 and used
      // becomes 8, the start of "three".
      while (i < end) {
        size_t j = i;
        while (j < end && lpchText[j] == ' ') ++j;
        size_t k = j;
        while (k < end && lpchText[k] != ' ') ++k;
        shown(k, &text, &mnemonic);
        if (PSTextWidth(ps, text.data(), text.size()) > width && fit > 0) break;
        fit = k;
        i = k;
      }
      used = fit;
      // The blanks after the last word belong to this line.
      while (used < end && lpchText[used] == ' ') ++used;
      shown(fit, &text, &mnemonic);
    } else {
      shown(end, &text, &mnemonic);
    }
    // A line end is skipped only when the text before it was used up: "ab", CR, LF, "cd" gives 4.
    if (used == end && end < total) {  // the line end is consumed too
      ++used;
      if (lpchText[end] == '\r' && used < total && lpchText[used] == '\n') ++used;
    }
    std::vector<LONG> pos;
    const LONG tw = PSTextWidth(ps, text.data(), text.size(), &pos);
    const LineMetrics lm = PSLineMetrics(ps);
    LONG x = box.xLeft;
    if (flCmd & DT_RIGHT)
      x = box.xRight - tw;
    else if (flCmd & DT_CENTER)
      x = box.xLeft + (box.xRight - box.xLeft - tw) / 2;
    const LONG lead = (flCmd & DT_EXTERNALLEADING) ? lm.externalLeading : 0;
    // For a box 20 high, ascender 12 and descender 4, DT_VCENTER puts the baseline (20 - 16) / 2 +
    // 4 = 6 above the bottom. External leading lowers top-aligned text only.
    LONG base;
    if (flCmd & DT_BOTTOM)
      base = box.yBottom + lm.descender;
    else if (flCmd & DT_VCENTER)
      base = box.yBottom + (box.yTop - box.yBottom - (lm.ascender + lm.descender)) / 2 + lm.descender;
    else
      base = box.yTop - lm.ascender - lead;
    // Returns the text's own rectangle, not cut to the box, before anything is painted.
    if (flCmd & DT_QUERYEXTENT) {
      *prcl = RECTL{x, base - lm.descender, x + tw, base + lm.ascender};
      return LONG(used);
    }
    if (flCmd & DT_ERASERECT) {
      if (ps->surface) {
        // The lock is held for this step only, because PSDrawString takes the same non-recursive
        // mutex later. Erasing comes before the halftone copy, so the gaps show the new
        // background.
        std::lock_guard lk(ps->surface->Lock());
        Paint p;
        p.fg = PixelOfRGB(ps, backRgb);
        FillRects(ps, {DevRect(ps, box)}, p);
      }
    }
    // Halftoned text: every other pel of what the text covered gets its old value back.
    std::vector<uint8_t> saved;
    RECTL ht{0, 0, 0, 0};
    if (ps->surface) {
      std::lock_guard lk(ps->surface->Lock());
      // Must come before bpp is read, as widening changes the bytes per pel.
      if (!ps->surface->Widen()) return LONG(used);
    }
    const size_t bpp = ps->surface ? size_t(ps->surface->Bits() / 8) : 0;
    if ((flCmd & DT_HALFTONE) && ps->surface) {
      Surface& sf = *ps->surface;
      // One average character width is added for glyphs that reach past their advance. The cut to
      // the surface keeps the row copies inside its memory.
      ht = RectIntersect(DevRect(ps, RECTL{std::max(x, box.xLeft), std::max(base - lm.descender, box.yBottom),
                                           std::min(x + tw + lm.aveCharWidth, box.xRight),
                                           std::min(base + lm.ascender, box.yTop)}),
                         RECTL{0, 0, sf.Width(), sf.Height()});
      std::lock_guard lk(sf.Lock());
      for (LONG y = ht.yBottom; y < ht.yTop; ++y) {
        const uint8_t* row = sf.Row(y) + size_t(ht.xLeft) * bpp;
        saved.insert(saved.end(), row, row + size_t(ht.xRight - ht.xLeft) * bpp);
      }
    }
    PSDrawString(ps, POINTL{x, base}, text.data(), text.size(), foreRgb, &box);
    if (!saved.empty()) {
      Surface& sf = *ps->surface;
      std::lock_guard lk(sf.Lock());
      // Pels whose x + y is odd are put back, in a checkerboard fixed to the surface. The saved
      // rows lie packed, w pels each, so they are indexed from the corner of ht.
      const size_t w = size_t(ht.xRight - ht.xLeft);
      for (LONG y = ht.yBottom; y < ht.yTop; ++y)
        for (LONG xx = ht.xLeft; xx < ht.xRight; ++xx)
          if ((xx + y) & 1)
            std::memcpy(sf.Row(y) + size_t(xx) * bpp, saved.data() + (size_t(y - ht.yBottom) * w + size_t(xx - ht.xLeft)) * bpp, bpp);
    }
    // Underlines: the mnemonic character, and the whole text with DT_UNDERSCORE; strikeout.
    auto rule = [&](LONG x1, LONG x2, LONG y) {
      if (x2 <= x1 || !ps->surface) return;
      RECTL d = DevRect(ps, RECTL{std::max(x1, box.xLeft), y, std::min(x2, box.xRight), y + 1});
      // A line above or below the box is dropped whole; its ends were already cut to the box.
      if (RectEmpty(d) || y < box.yBottom || y >= box.yTop) return;
      std::lock_guard lk(ps->surface->Lock());
      Paint p;
      p.fg = PixelOfRGB(ps, foreRgb);
      p.mix = ps->mix;
      FillRects(ps, {d}, p);
    };
    // Half the descender below the baseline: a descender of 5 gives 2, and a small one still gives
    // 1.
    const LONG under = base - std::max<LONG>(1, lm.descender / 2);
    if (flCmd & DT_UNDERSCORE) rule(x, x + tw, under);
    if (flCmd & DT_STRIKEOUT) rule(x, x + tw, base + lm.ascender / 3);
    // The layout entries on both sides of the marked character give the ends of its line.
    if (mnemonic >= 0 && size_t(mnemonic) + 1 < pos.size()) rule(x + pos[size_t(mnemonic)], x + pos[size_t(mnemonic) + 1], under);
    // Counts source characters, including markers, skipped blanks and the line end, so a caller
    // can add it to its pointer to draw the next line.
    return LONG(used);
  }, 0);
}
