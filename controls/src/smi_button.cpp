// KsSmiBtn, one picture button of a tool bar. Its state is the bar's entry for it (creation data,
// kept in window word 0): the attributes say highlighted, disabled and checked.
#include "ks/smi.h"
#include "bevel.h"
#include "press.h"

namespace {

// Draws one toolbar button and turns mouse input into notices to the bar, its owner. The window
// procedure passes Mouse and Paint the entry from window word 0. Mouse writes the highlight into
// the entry's attribute and invalidates the window, and Paint later draws from those bits.
// WM_CREATE must store the entry first; while the word is null, messages go to WinDefWindowProc.
PSMIENTRY Entry(HWND hwnd) { return static_cast<PSMIENTRY>(WinQueryWindowPtr(hwnd, 0)); }

// A posted code waits in the bar's queue, while a sent one is handled before this returns. Mouse
// makes its sent call last, after its final use of the entry.
void Notify(HWND hwnd, USHORT code, bool post) {
  HWND bar = WinQueryWindow(hwnd, QW_OWNER);
  const MPARAM mp1 = MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code);
  if (post) WinPostMsg(bar, WM_CONTROL, mp1, nullptr);
  else WinSendMsg(bar, WM_CONTROL, mp1, nullptr);
}

void Mouse(HWND hwnd, SMIENTRY& e, ULONG msg, MPARAM mp1) {
  bool highlighted = e.attribute & MIA_HILITED;
  const ks::PressResult p = ks::TrackPress(hwnd, msg, mp1, e.attribute & MIA_DISABLED, true, highlighted);
  if (p.click) Notify(hwnd, p.click == 1 ? SMN_CLICK : SMN_CLICK2, true);
  if (!p.changed) return;
  // Only MIA_HILITED changes, so the disabled and checked bits survive a press.
  e.attribute = USHORT(highlighted ? e.attribute | MIA_HILITED : e.attribute & ~MIA_HILITED);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, highlighted ? SMN_PRESSED : SMN_RELEASED, false);
}

void DrawImage(HPS hps, const SMIENTRY& e, const RECTL& r, bool sunken) {
  if (!e.image) return;
  const bool disabled = e.attribute & MIA_DISABLED;
  LONG cx = 32, cy = 32;
  if (!(e.style & SMIS_POINTER)) {
    BITMAPINFOHEADER bmp{};
    bmp.cbFix = sizeof bmp;
    if (!GpiQueryBitmapParameters(HBITMAP(e.image), &bmp)) return;
    cx = bmp.cx;
    cy = bmp.cy;
  }
  POINTL at{(r.xRight - cx) / 2, (r.yTop - cy) / 2};
  // The y axis points up, so y - 1 moves the picture down, along with the sunken bevel.
  if (sunken) at = {at.x + 1, at.y - 1};
  if (e.style & SMIS_POINTER) WinDrawPointer(hps, at.x, at.y, HPOINTER(e.image), disabled ? DP_HALFTONED : DP_NORMAL);
  else WinDrawBitmap(hps, HBITMAP(e.image), nullptr, &at, 0, 0, disabled ? DBM_HALFTONE : DBM_NORMAL);
}

void Paint(HWND hwnd, const SMIENTRY& e) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  const bool highlighted = e.attribute & MIA_HILITED, checked = e.attribute & MIA_CHECKED;
  const bool sunken = highlighted || checked;
  // The dark frame, its corners in the face colour so the button looks rounded.
  WinFillRect(hps, &r, SYSCLR_BUTTONDARK);
  // Right and top edges are exclusive: in a window 20 wide the last column is 19.
  for (POINTL c : {POINTL{r.xLeft, r.yBottom}, POINTL{r.xRight - 1, r.yBottom}, POINTL{r.xLeft, r.yTop - 1},
                   POINTL{r.xRight - 1, r.yTop - 1}}) {
    RECTL px{c.x, c.y, c.x + 1, c.y + 1};
    WinFillRect(hps, &px, SYSCLR_BUTTONMIDDLE);
  }
  RECTL face{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  // Checked and pressed both look sunken; the lighter face marks a button that is checked but not
  // pressed.
  WinFillRect(hps, &face, checked && !highlighted ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONMIDDLE);
  ks::DrawBevel(hps, face, sunken, 2);
  DrawImage(hps, e, r, sunken);
  WinEndPaint(hps);
}

}  // namespace

MRESULT EXPENTRY ToolbarButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    WinSetWindowPtr(hwnd, 0, PVOIDFROMMP(mp1));
    // TRUE from WM_CREATE makes the window's creation fail, so no button exists without an entry.
    return PVOIDFROMMP(mp1) ? nullptr : MRFROMLONG(TRUE);
  }
  PSMIENTRY e = Entry(hwnd);
  if (!e) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY: WinSetWindowPtr(hwnd, 0, nullptr); break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_MOUSEMOVE: Mouse(hwnd, *e, msg, mp1); break;
    case WM_PAINT: Paint(hwnd, *e); return nullptr;
    default: break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
