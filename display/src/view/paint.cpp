// Painting the update region from the memory bitmap, each rectangle widened to whole image pixels.
#include <algorithm>
#include <array>

#include "view_internal.h"

namespace orvview {

namespace {

constexpr ULONG kRectBatch = 20;

void BlitRect(HWND hwnd, ViewState& v, RECTL target, const RECTL& view) {
  target.xLeft -= target.xLeft % v.zoomNumX;
  target.yBottom -= target.yBottom % v.zoomNumY;
  target.xRight = target.xRight - target.xRight % v.zoomNumX + v.zoomNumX;
  target.yTop = target.yTop - target.yTop % v.zoomNumY + v.zoomNumY;
  // Never past the bitmap, should the view be wider than the image at its zoom.
  const LONG right = std::min(view.xRight, ImageToViewX(v, v.width));
  const LONG top = std::min(view.yTop, ImageToViewY(v, v.height));
  target.xLeft = std::max<LONG>(target.xLeft, 0);
  target.yBottom = std::max<LONG>(target.yBottom, 0);
  target.xRight = std::min(target.xRight, right);
  target.yTop = std::min(target.yTop, top);
  if (target.xLeft >= target.xRight || target.yBottom >= target.yTop) return;
  // The rows this rectangle reads, and one more each side for the rounding of the stretch.
  WriteStaleRows(hwnd, v, ViewToImageY(v, target.yBottom) - 1, ViewToImageY(v, target.yTop) + 1);
  const std::array<POINTL, 4> points{{
      {target.xLeft, target.yBottom},
      {target.xRight - 1, target.yTop - 1},
      {ViewToImageX(v, target.xLeft), ViewToImageY(v, target.yBottom)},
      {ViewToImageX(v, target.xRight), ViewToImageY(v, target.yTop)},
  }};
  if (GpiBitBlt(v.hpsWindow, v.hpsMemory, 4, points.data(), ROP_SRCCOPY, BBO_IGNORE) == GPI_ERROR)
    ShowPmError(hwnd, "GpiBitBlt()");
}

}  // namespace

void Paint(HWND hwnd, ViewState& v) {
  if (!v.hbm) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    WinFillRect(hps, &update, SYSCLR_WINDOW);
    WinEndPaint(hps);
    return;
  }
  RECTL view{};
  WinQueryWindowRect(hwnd, &view);
  if (WinQueryUpdateRegion(hwnd, v.hrgnUpdate) == RGN_ERROR) ShowPmError(hwnd, "WinQueryUpdateRegion()");
  RECTL paint{};
  if (!WinBeginPaint(hwnd, v.hpsWindow, &paint)) ShowPmError(hwnd, "WinBeginPaint()");
  GpiSetColor(v.hpsWindow, CLR_WHITE);
  GpiSetBackColor(v.hpsWindow, CLR_BLACK);
  // Every rectangle of the region, in batches: the end of painting validates the whole region.
  std::array<RECTL, kRectBatch> rects{};
  RGNRECT control{1, kRectBatch, 0, RECTDIR_LFRT_BOTTOP};
  for (;;) {
    if (!GpiQueryRegionRects(v.hpsWindow, v.hrgnUpdate, nullptr, &control, rects.data())) {
      ShowPmError(hwnd, "GpiQueryRegionRects()");
      break;
    }
    for (ULONG i = 0; i < control.crcReturned; ++i) {
      RECTL target{};
      if (WinIntersectRect(v.hab, &target, &rects[i], &paint)) BlitRect(hwnd, v, target, view);
    }
    if (control.crcReturned < kRectBatch) break;
    control.ircStart += control.crcReturned;
  }
  if (!WinEndPaint(v.hpsWindow)) ShowPmError(hwnd, "WinEndPaint()");
}

}  // namespace orvview
