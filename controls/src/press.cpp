/*
 * Turns the mouse messages of one button into highlight changes and clicks. TrackPress keeps no
 * state itself: the caller stores the highlight between calls, and the pointer capture shows that
 * a press is under way.
 */
#include "press.h"

namespace ks {
namespace {

bool Inside(HWND hwnd, MPARAM mp1) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  const LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
  // The right and top edges are exclusive: a window 20 wide covers x 0 to 19.
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

}  // namespace

PressResult TrackPress(HWND hwnd, ULONG msg, MPARAM mp1, bool disabled, bool both, bool& highlighted) {
  PressResult out;
  const bool had = highlighted;
  const bool captured = WinQueryCapture(HWND_DESKTOP) == hwnd;
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
      if ((msg == WM_BUTTON2DOWN) && !both) break;
      if (disabled) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        break;
      }
      WinSetCapture(HWND_DESKTOP, hwnd);
      highlighted = true;
      break;
    case WM_MOUSEMOVE:
      highlighted = captured && Inside(hwnd, mp1);
      break;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: {
      if ((msg == WM_BUTTON2UP && !both) || !captured) break;
      WinSetCapture(HWND_DESKTOP, 0);
      bool inside = Inside(hwnd, mp1);
      // Reached when the button was disabled while held: the capture still ends and `released` is
      // set, but no click results.
      if (disabled) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        inside = false;
      }
      highlighted = false;
      out.released = true;
      if (inside) out.click = msg == WM_BUTTON1UP ? 1 : 2;
      break;
    }
    default: break;
  }
  out.changed = had != highlighted;
  return out;
}

}  // namespace ks
