// The display copy, its logical palette and the memory bitmap made from it.
#include <algorithm>
#include <cstring>

#include "tov/color.h"
#include "view_internal.h"

namespace orvview {

namespace {

int32_t Attr(const TovImage* image, int code) {
  int32_t value = 0;
  TovQueryAttr(image, code, &value);
  return value;
}

// Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: red 255, green 128, blue 0
// gives 0xFF8000.
ULONG PackRgb(TovColor c) { return ULONG(c.blue) + ULONG(c.green) * 256 + ULONG(c.red) * 65536; }

void SetPointer(LONG id) { WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, id, FALSE)); }

// The display copy for the image at its depth: the image itself, or the owned cube copy of a
// true-colour image on a palette screen. Without memory for the copy the image is drawn as it is.
void ChooseDisplay(HWND hwnd, ViewState& v, int32_t bits) {
  const bool cube = bits == 24 && v.paletteManager;
  if (!cube) {
    DropDisplayCopy(hwnd, v);
    v.display = v.image;
    // A one-bit bitmap takes its two colours from the presentation space it is drawn into.
    // Clearing paletteManager makes Rebuild skip the logical palette.
    if (bits == 1) {
      GpiSetColor(v.hpsWindow, CLR_WHITE);
      GpiSetBackColor(v.hpsWindow, CLR_BLACK);
      v.paletteManager = 0;
    }
    return;
  }
  // SetImage drops the copy before it changes the image, so a copy found here was made for the
  // current one and can be dithered again in place.
  if (v.display && v.display != v.image) {
    if (TovDitherRectToCube(v.image, v.display, 0, 0, v.width, v.height) == TOV_OK) return;
    DropDisplayCopy(hwnd, v);
  }
  TovImage* copy = nullptr;
  if (TovDitherToCube(nullptr, v.image, &copy) == TOV_OK && copy) {
    v.display = copy;
  } else {
    // The 24-bit image itself is now on display, so Rebuild must not build a palette for it.
    v.display = v.image;
    v.paletteManager = 0;
  }
}

// Fills paletteRgb for GPI and paletteUsage for QueryDisplayColours from the library's table,
// which is given back before the palette is made. On failure hpal stays 0, as DropPalette left it,
// and the view draws without a palette of its own.
void BuildPalette(HWND hwnd, ViewState& v) {
  TovPaletteUsageEntry* table = nullptr;
  int count = 0;
  if (TovPaletteUsage(v.display, &table, &count) != TOV_OK || !table) return;
  for (int i = 0; i < count && i < 256; ++i) {
    v.paletteRgb[i] = PackRgb(table[i].color);
    v.paletteUsage[i] = table[i];
  }
  TovDeletePaletteUsage(table);
  v.hpal = GpiCreatePalette(v.hab, LCOL_PURECOLOR, LCOLF_CONSECRGB, ULONG(count), v.paletteRgb);
  if (!v.hpal) {
    ShowPmError(hwnd, "GpiCreatePalette()");
    return;
  }
  SelectPalette(hwnd, v, v.hpal);
}

// Depth and colours come from the display copy, not the image, because the bitmap is filled from
// the copy's rows. Up to 8 bits the colour table gets one entry for each index, 16 at 4 bits; a
// true-colour header has no table.
void FillBitmapInfo(ViewState& v, int32_t bits) {
  v.bitmapInfo = {};
  BITMAPINFOHEADER2& h = v.bitmapInfo.header;
  h.cbFix = 64;
  h.cx = ULONG(v.width);
  h.cy = ULONG(v.height);
  h.cPlanes = 1;
  h.cBitCount = USHORT(bits);
  if (bits > 8) return;
  for (int k = 0; k < (1 << bits); ++k) {
    const TovColor c = v.display->palette[k];
    v.bitmapInfo.colors[k] = RGB2{c.blue, c.green, c.red, 0};
  }
}

// Rows of a band of a true-colour bitmap written at once: a few hundred kilobytes of a wide image.
constexpr LONG kBandRows = 64;

// A true-colour copy is written into its bitmap by bands as they are painted; a copy with a
// colour table is written whole, so the bitmap takes its table at once.
void FillBitmap(HWND hwnd, ViewState& v) {
  const bool deferred = v.display->bitCount == 24;
  const BYTE* rows = TovGetRowAddress(v.display, 0);
  const auto* info = reinterpret_cast<const BITMAPINFO2*>(&v.bitmapInfo);
  // The old marks speak of the previous contents and would make WriteStaleRows skip or repeat the
  // wrong bands.
  v.staleBands.clear();
  // SetImage drops the bitmap when the size or depth changes, so one that is still here fits the
  // image and only its bits need replacing.
  if (!v.hbm) {
    v.hbm = GpiCreateBitmap(v.hpsMemory, &v.bitmapInfo.header, deferred ? 0 : CBM_INIT, deferred ? nullptr : rows,
                            deferred ? nullptr : info);
    if (!v.hbm || v.hbm == HBM_ERROR) {
      v.hbm = 0;
      ShowPmError(hwnd, "GpiCreateBitmap(mem)");
      return;
    }
    if (GpiSetBitmap(v.hpsMemory, v.hbm) == HBM_ERROR) ShowPmError(hwnd, "GpiSetBitmap(mem,X)");
  } else if (!deferred) {
    if (GpiSetBitmapBits(v.hpsMemory, 0, v.height, rows, info) != v.height) ShowPmError(hwnd, "GpiSetBitmapBits(mem)");
  }
  // Rounds up so that a last, partial band is counted: 130 rows give (130 + 63) / 64 = 3 bands,
  // the third with 2 rows.
  if (deferred) v.staleBands.assign(size_t((v.height + kBandRows - 1) / kBandRows), 1);
}

}  // namespace

// Both presentation spaces get the same palette so that colour indexes mean the same on each side
// of the blit. A palette of 0 selects the default one, which frees the old palette for deletion.
void SelectPalette(HWND hwnd, ViewState& v, HPAL hpal) {
  if (GpiSelectPalette(v.hpsWindow, hpal) == HPAL(PAL_ERROR)) ShowPmError(hwnd, "GpiSelectPalette(scr,0)");
  if (GpiSelectPalette(v.hpsMemory, hpal) == HPAL(PAL_ERROR)) ShowPmError(hwnd, "GpiSelectPalette(mem,0)");
}

bool ScreenManagesPalette(HDC hdc) {
  LONG caps = 0;
  return DevQueryCaps(hdc, CAPS_ADDITIONAL_GRAPHICS, 1, &caps) && (caps & CAPS_PALETTE_MANAGER);
}

// Deselects first, because GPI does not delete a palette that is still selected. The adjust
// dialog's temporary palette goes too, if one was left in place; deleteCall names the caller's
// step in the error box.
void DropPalette(HWND hwnd, ViewState& v, PCSZ deleteCall) {
  if (!v.hpal && !v.hpalAnimate) return;
  SelectPalette(hwnd, v, 0);
  if (v.hpalAnimate) GpiDeletePalette(v.hpalAnimate);
  v.hpalAnimate = 0;
  if (!v.hpal) return;
  if (!GpiDeletePalette(v.hpal)) ShowPmError(hwnd, deleteCall);
  v.hpal = 0;
}

void DropDisplayCopy(HWND hwnd, ViewState& v) {
  if (v.display && v.display != v.image && TovDeleteImage(v.display) != TOV_OK) ShowPmError(hwnd, "TovDeleteImage(disp)");
  v.display = nullptr;
}

// The row after the last one wanted is passed as last. Rows 100 to 200 touch bands 1 to 3, so rows
// 64 to 255 are written if all three are stale. Values outside the image are clamped, which lets
// Paint ask for a row more on each side.
void WriteStaleRows(HWND hwnd, ViewState& v, LONG first, LONG last) {
  if (v.staleBands.empty() || !v.display) return;
  const auto* info = reinterpret_cast<const BITMAPINFO2*>(&v.bitmapInfo);
  const LONG bands = LONG(v.staleBands.size());
  LONG b = std::max<LONG>(first, 0) / kBandRows;
  const LONG end = std::min<LONG>(bands, (std::min(last, v.height) + kBandRows - 1) / kBandRows);
  while (b < end) {
    if (!v.staleBands[size_t(b)]) {
      ++b;
      continue;
    }
    // Neighbouring stale bands go in one call, which the layer may share out over its threads.
    LONG e = b;
    while (e < end && v.staleBands[size_t(e)]) v.staleBands[size_t(e++)] = 0;
    // The last band may be short: with 130 rows, band 2 starts at row 128 and has 2 rows.
    const LONG y = b * kBandRows, count = std::min(v.height, e * kBandRows) - y;
    if (GpiSetBitmapBits(v.hpsMemory, y, count, TovGetRowAddress(v.display, y), info) != count)
      ShowPmError(hwnd, "GpiSetBitmapBits(mem)");
    b = e;
  }
}

// A bitmap must be out of its presentation space before GPI will delete it, and the stale marks
// mean nothing without it.
void DropBitmap(HWND hwnd, ViewState& v) {
  v.staleBands.clear();
  if (!v.hbm) return;
  if (GpiSetBitmap(v.hpsMemory, 0) == HBM_ERROR) ShowPmError(hwnd, "GpiSetBitmap(mem,0)");
  if (!GpiDeleteBitmap(v.hbm)) ShowPmError(hwnd, "GpiDeleteBitmap(mem)");
  v.hbm = 0;
}

void Rebuild(HWND hwnd, ViewState& v) {
  DropPalette(hwnd, v, "XMM_UPDATE GpiDeletePalette()");
  if (!v.image) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  SetPointer(SPTR_WAIT);
  v.width = Attr(v.image, TOV_ATTR_WIDTH);
  v.height = Attr(v.image, TOV_ATTR_HEIGHT);
  const int32_t bits = Attr(v.image, TOV_ATTR_BITCOUNT);
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  SetZoom(v, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
  // Asked afresh on each rebuild, since ChooseDisplay clears the flag for a one-bit image or a
  // failed dither and the next image may need it again.
  v.paletteManager = ScreenManagesPalette(GpiQueryDevice(v.hpsWindow)) ? 1 : 0;

  ChooseDisplay(hwnd, v, bits);
  const int32_t displayBits = Attr(v.display, TOV_ATTR_BITCOUNT);
  if (v.paletteManager && displayBits > 1) {
    BuildPalette(hwnd, v);
  } else if (displayBits <= 8) {
    // Without a palette manager the usage table simply repeats the display's colours, so
    // QueryDisplayColours still has an answer.
    for (int k = 0; k < (1 << displayBits); ++k)
      v.paletteUsage[k] = TovPaletteUsageEntry{v.display->palette[k], 0, 0, k, k};
  }
  FillBitmapInfo(v, displayBits);
  FillBitmap(hwnd, v);

  SetPointer(SPTR_ARROW);
  if (v.hpal) {
    ULONG changed = 0;
    if (WinRealizePalette(WinQueryWindow(hwnd, QW_PARENT), v.hpsWindow, &changed) > 0 && changed)
      WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Reads the old image's properties for comparison, so that image must still exist at the call.
// When size, depth and model are unchanged, the bitmap and the chosen colours are kept.
void SetImage(HWND hwnd, ViewState& v, TovImage* image) {
  TovImageInfo old{};
  const bool hadImage = v.image != nullptr;
  if (hadImage) TovQueryImageInfo(v.image, &old);
  DropDisplayCopy(hwnd, v);
  v.image = image;
  v.display = nullptr;
  if (image) {
    TovImageInfo now{};
    TovQueryImageInfo(image, &now);
    if (!hadImage || now.model != old.model || now.bitCount != old.bitCount || now.width != old.width ||
        now.height != old.height) {
      DropBitmap(hwnd, v);
      // Background is the highest index of the depth and foreground 0; -1 says that a true-colour
      // image uses the colour itself instead of an index.
      switch (now.bitCount) {
        case 1: v.bgIndex = 1, v.fgIndex = 0; break;
        case 4: v.bgIndex = 15, v.fgIndex = 0; break;
        case 8: v.bgIndex = 255, v.fgIndex = 0; break;
        default: v.bgIndex = -1, v.fgIndex = -1; break;
      }
      v.bgColor = TovColor{255, 255, 255};
      v.fgColor = TovColor{0, 0, 0};
    }
  }
  WinSendMsg(hwnd, XMM_UPDATE, nullptr, nullptr);
}

}  // namespace orvview
