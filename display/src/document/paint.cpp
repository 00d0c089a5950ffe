// The document window's face around the view: the background colour, its pattern, and a
// one-pixel 3D frame just outside the view.
#include "document_internal.h"

namespace orvdoc {

void Paint(HWND hwnd, const DocumentState& doc) {
  RECTL update{};
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (!hps) return;
  WinFillRect(hps, &update, doc.background);
  GpiSetPattern(hps, doc.pattern);
  GpiSetColor(hps, doc.patternColor);
  GpiSetBackMix(hps, BM_LEAVEALONE);
  const POINTL origin{0, 0}, corner{update.xRight, update.yTop};
  GpiMove(hps, &origin);
  GpiBox(hps, DRO_FILL, &corner, 0, 0);
  GpiSetPattern(hps, PATSYM_SOLID);

  SWP view{};
  if (WinQueryWindowPos(DocumentView(hwnd), &view)) {
    const LONG left = view.x - 1, bottom = view.y - 1, right = view.x + view.cx, top = view.y + view.cy;
    const POINTL start{left, bottom}, topLeft{left, top}, topRight{right, top}, bottomRight{right, bottom};
    GpiSetColor(hps, SYSCLR_BUTTONLIGHT);
    GpiMove(hps, &start);
    GpiLine(hps, &topLeft);
    GpiLine(hps, &topRight);
    GpiSetColor(hps, SYSCLR_BUTTONDARK);
    GpiLine(hps, &bottomRight);
    GpiLine(hps, &start);
  }
  WinEndPaint(hps);
}

}  // namespace orvdoc
