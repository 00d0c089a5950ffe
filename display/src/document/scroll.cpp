// Scrolling the view inside the document window: centred along an axis where it is smaller than
// the window, otherwise placed by the scroll positions, which start at its top left. The scroll
// bars hold the positions; a bar's values are 16-bit, so along an axis longer than that they are
// the positions divided by a step (End still reaches the far edge, the last clamp does).
#include <algorithm>

#include "document_internal.h"
#include "orvdisp/view.h"
#include "pm/pmframe.h"

namespace orvdoc {
namespace {

constexpr LONG kLine = 8;
constexpr LONG kBarMax = 32767;

struct Geometry {
  SWP view{};
  LONG cx = 0, cy = 0;  // the document window's size
};

Geometry Measure(HWND hwnd) {
  Geometry g;
  WinQueryWindowPos(DocumentView(hwnd), &g.view);
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  g.cx = r.xRight - r.xLeft;
  g.cy = r.yTop - r.yBottom;
  return g;
}

// Positions per scroll bar unit along an axis of that many positions.
LONG Step(LONG extent) { return extent > kBarMax ? (extent + kBarMax - 1) / kBarMax : 1; }

LONG Position(HWND hwnd, USHORT barId, LONG last) {
  const HWND bar = WinWindowFromID(Frame(hwnd), barId);
  return LONG(SHORT(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)))) * Step(last);
}
LONG CurrentH(HWND hwnd, const Geometry& g) { return Position(hwnd, FID_HORZSCROLL, g.view.cx - g.cx); }
LONG CurrentV(HWND hwnd, const Geometry& g) { return Position(hwnd, FID_VERTSCROLL, g.view.cy - g.cy); }

void SetBar(HWND bar, LONG pos, LONG last) {
  const LONG step = Step(last);
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(USHORT(pos / step)), MPFROM2SHORT(0, SHORT(last / step)));
}

// Clamps the positions, places the view and sets the scroll bars.
void Apply(HWND hwnd, const Geometry& g, LONG h, LONG v) {
  const LONG lastH = g.view.cx - g.cx, lastV = g.view.cy - g.cy;
  h = std::min(std::max<LONG>(h, 0), lastH);
  v = std::min(std::max<LONG>(v, 0), lastV);
  const LONG x = g.view.cx < g.cx ? (g.cx - g.view.cx) / 2 : -h;
  const LONG y = g.view.cy < g.cy ? (g.cy - g.view.cy) / 2 : v - lastV;
  if (x != g.view.x || y != g.view.y) WinSetWindowPos(DocumentView(hwnd), NULLHANDLE, x, y, 0, 0, SWP_MOVE);
  const HWND frame = Frame(hwnd);
  SetBar(WinWindowFromID(frame, FID_HORZSCROLL), h, lastH);
  SetBar(WinWindowFromID(frame, FID_VERTSCROLL), v, lastV);
}

LONG Moved(LONG pos, USHORT command, USHORT value, LONG page, LONG last) {
  switch (command) {
    case SB_LINEUP: return pos - kLine;
    case SB_LINEDOWN: return pos + kLine;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: return LONG(value) * Step(last);
    default: return pos;
  }
}

}  // namespace

void ScrollBy(HWND hwnd, bool vertical, USHORT command, USHORT value) {
  const Geometry g = Measure(hwnd);
  LONG h = CurrentH(hwnd, g), v = CurrentV(hwnd, g);
  if (vertical)
    v = Moved(v, command, value, g.cy, g.view.cy - g.cy);
  else
    h = Moved(h, command, value, g.cx, g.view.cx - g.cx);
  Apply(hwnd, g, h, v);
}

void ScrollDelta(HWND hwnd, LONG dx, LONG dy) {
  const Geometry g = Measure(hwnd);
  Apply(hwnd, g, CurrentH(hwnd, g) + dx, CurrentV(hwnd, g) + dy);
}

void Resized(HWND hwnd) {
  const Geometry g = Measure(hwnd);
  const HWND frame = Frame(hwnd);
  const LONG sx = Step(std::max(g.view.cx, g.cx)), sy = Step(std::max(g.view.cy, g.cy));
  WinSendMsg(WinWindowFromID(frame, FID_HORZSCROLL), SBM_SETTHUMBSIZE, MPFROM2SHORT(g.cx / sx, g.view.cx / sx),
             nullptr);
  WinSendMsg(WinWindowFromID(frame, FID_VERTSCROLL), SBM_SETTHUMBSIZE, MPFROM2SHORT(g.cy / sy, g.view.cy / sy),
             nullptr);
  WinSendMsg(hwnd, XMM_SCROLL, MPFROMSHORT(0), MPFROMSHORT(0));
}

MRESULT Key(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  // Keys neither the view nor the scrolling takes go on to the frame and the main window, so
  // their menus, accelerators and help keys (Alt+letter, F10, F1) still work over a document.
  if (!(fs & KC_VIRTUALKEY)) {
    static thread_local bool handing = false;  // a key the view passes back while we hand it over
    const HWND view = DocumentView(hwnd);
    if ((fs & KC_CHAR) && !handing && WinQueryFocus(HWND_DESKTOP) != view) {
      handing = true;
      const MRESULT taken = WinSendMsg(view, WM_CHAR, mp1, mp2);
      handing = false;
      return taken;  // the view's default already passed an unused key on through us
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  }
  const bool ctrl = fs & KC_CTRL;
  struct Scroll {
    bool vertical;
    USHORT command, value;
  };
  Scroll s{};
  switch (SHORT2FROMMP(mp2)) {
    case VK_UP: s = {true, SB_LINEUP, 0}; break;
    case VK_DOWN: s = {true, SB_LINEDOWN, 0}; break;
    case VK_LEFT: s = {false, SB_LINELEFT, 0}; break;
    case VK_RIGHT: s = {false, SB_LINERIGHT, 0}; break;
    case VK_PAGEUP: s = {!ctrl, SB_PAGEUP, 0}; break;
    case VK_PAGEDOWN: s = {!ctrl, SB_PAGEDOWN, 0}; break;
    case VK_HOME: s = {ctrl, SB_SLIDERPOSITION, 0}; break;
    case VK_END: s = {ctrl, SB_SLIDERPOSITION, USHORT(kBarMax)}; break;
    default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  }
  WinSendMsg(hwnd, s.vertical ? WM_VSCROLL : WM_HSCROLL, nullptr, MPFROM2SHORT(s.value, s.command));
  return MRFROMLONG(1);
}

}  // namespace orvdoc
